# Run at install time: writes the desktop entry with the installed program's path in Exec,
# quoted as the Desktop Entry specification says when the path needs it.
set(program "${CMAKE_INSTALL_PREFIX}/bin/dusk-warden")
if(program MATCHES "^[A-Za-z0-9/._+@~-]+$")
  set(DW_EXEC "${program}")
else()
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${program}")
  # The general string escapes come on top of the quoting.
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  set(DW_EXEC "\"${quoted}\"")
endif()
configure_file("${DW_DESKTOP_SOURCE}/com.norvale.duskwarden.desktop.in" "${DW_DESKTOP_BINARY}/com.norvale.duskwarden.desktop" @ONLY)
