# Doxygen reads only /// comments; the headers are written with //. This turns a
# header's opening comment into the file's description and every comment that starts
# a line into the documentation of what follows it; trailing comments stay plain.
NR == 1 && /^\/\/ / { in_head = 1; print "/// \\file" }
in_head && /^\/\// { sub(/^\/\//, "///"); print; next }
{ in_head = 0 }
/^[ \t]*\/\/( |$)/ { sub(/\/\//, "///") }
{ print }
