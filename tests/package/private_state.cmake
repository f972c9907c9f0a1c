# use_private_state(DIR): the programs this script runs get a fresh HOME and XDG
# directories under DIR, never the user's own.
function(use_private_state dir)
  file(REMOVE_RECURSE ${dir})
  foreach(var_sub IN ITEMS HOME:home XDG_CONFIG_HOME:config XDG_DATA_HOME:data XDG_STATE_HOME:state
                           XDG_CACHE_HOME:cache XDG_RUNTIME_DIR:runtime)
    string(REPLACE ":" ";" var_sub ${var_sub})
    list(GET var_sub 0 var)
    list(GET var_sub 1 sub)
    file(MAKE_DIRECTORY ${dir}/${sub})
    set(ENV{${var}} ${dir}/${sub})
  endforeach()
  file(CHMOD ${dir}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()
