# use_private_state(DIR): the programs this script runs get a fresh HOME and XDG
# directories under DIR, never the user's own.
function(use_private_state dir)
  file(REMOVE_RECURSE ${dir})
  set(places HOME home XDG_CONFIG_HOME config XDG_DATA_HOME data XDG_STATE_HOME state XDG_CACHE_HOME cache
             XDG_RUNTIME_DIR runtime)
  while(places)
    list(POP_FRONT places variable subdir)
    file(MAKE_DIRECTORY ${dir}/${subdir})
    file(CHMOD ${dir}/${subdir} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(ENV{${variable}} ${dir}/${subdir})
  endwhile()
endfunction()
