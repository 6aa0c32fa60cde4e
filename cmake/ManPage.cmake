# Writes a program's manual page (gzipped) from its own --help, so the page says what the program says.
# Run with -DPROGRAM=<path> -DNAME=<name> -DSUMMARY=<one line> -DOUT=<name.1.gz>; or with -DPAGE=<a page
# written by hand> -DOUT=<name.1.gz> to gzip that page.
cmake_policy(VERSION 3.24)
get_filename_component(page "${OUT}" NAME_WLE)
# Compressed as Debian wants a manual page: the best compression, no name or time stamp in the header.
macro(gzip_page)
    execute_process(COMMAND gzip -9nc "${folder}/${page}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE gzip_result)
    if(NOT gzip_result EQUAL 0)
        message(FATAL_ERROR "gzip failed on ${page}: ${gzip_result}")
    endif()
endmacro()
get_filename_component(folder "${OUT}" DIRECTORY)
if(DEFINED PAGE)
    configure_file("${PAGE}" "${folder}/${page}" COPYONLY)
    gzip_page()
    return()
endif()
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR help STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} --help gave no help (${result}): ${errors}")
endif()
# roff: a backslash is written \e, and a line may not start with a control character.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(TOUPPER "${NAME}" title)
file(WRITE "${folder}/${page}"
     ".TH ${title} 1\n.SH NAME\n${NAME} \\- ${SUMMARY}\n.SH DESCRIPTION\n.nf\n${help}.fi\n")
gzip_page()
