# Renders one manual page as plain text with Windows' line ends, for the
# Windows package (groff; no hyphenation, no overstriking):
#   cmake -DGROFF=groff -DPAGE=XLATE.1 -DTEXT=XLATE.txt -P text_page.cmake
execute_process(COMMAND ${GROFF} -man -rHY=0 -Tutf8 -P-cbou ${PAGE}
                OUTPUT_VARIABLE text RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "groff could not render ${PAGE}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
