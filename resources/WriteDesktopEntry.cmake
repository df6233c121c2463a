# Writes the desktop entry with the installed program's absolute path in its Exec line: a bare
# "corvantis" is looked up on PATH, and ~/.local/bin joins the session's PATH only at the next
# log-in, so until then the desktop would hide the corvantis: address handler.
#   cmake -DTEMPLATE=<corvantis.desktop.in> -DOUTPUT=<file> -DPROGRAM=<absolute path> -P WriteDesktopEntry.cmake
if(NOT TEMPLATE OR NOT OUTPUT OR NOT PROGRAM)
  message(FATAL_ERROR "TEMPLATE, OUTPUT and PROGRAM are required")
endif()
# The Exec key's quoting: inside double quotes a backslash, double quote, back quote and dollar
# sign take a backslash; the key's own string escaping then doubles every backslash, and a
# percent sign is doubled so that it is not read as a field code.
string(REPLACE "\\" "\\\\" quoted "${PROGRAM}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(EXEC "\"${quoted}\"")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
