# Writes the desktop entry with the installed program's absolute path in its Exec line: a bare
# "corvantis" is looked up on PATH, and ~/.local/bin joins the session's PATH only at the next
# log-in, so until then the desktop would hide the corvantis: address handler.
#   cmake -DTEMPLATE=<corvantis.desktop.in> -DOUTPUT=<file> -DPROGRAM=<absolute path> -P WriteDesktopEntry.cmake
if(NOT TEMPLATE OR NOT OUTPUT OR NOT PROGRAM)
  message(FATAL_ERROR "TEMPLATE, OUTPUT and PROGRAM are required")
endif()
# A path without the Exec key's reserved characters is written bare: xdg-open takes the line's
# first word as the program without undoing any quotes, so a quoted path fails there even where it
# needs none. A path that holds one must be quoted (inside double quotes a backslash, double quote,
# back quote and dollar sign take a backslash; the key's own string escaping then doubles every
# backslash). A percent sign is doubled either way, so that it is not read as a field code; the
# equals sign is kept out of a bare program name, which the entry rules forbid.
if(PROGRAM MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`=]")
  string(REPLACE "\\" "\\\\" quoted "${PROGRAM}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(EXEC "\"${quoted}\"")
else()
  string(REPLACE "%" "%%" EXEC "${PROGRAM}")
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
