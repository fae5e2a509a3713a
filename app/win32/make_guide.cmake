# The operator's guide as the setup installs it: HTML made from the Markdown
# by cmark, in UTF-8, its headings given the anchors the guide's own links
# use, and the pictures it shows beside it.
#   cmake -DCMARK=... -DGUIDE=docs/guia-do-operador.md -DOUT=DIR -P make_guide.cmake
execute_process(COMMAND ${CMARK} --to html ${GUIDE} OUTPUT_VARIABLE body RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmark could not convert ${GUIDE}")
endif()

# A heading's anchor as the Markdown's links write it: lower case, blanks as
# hyphens, other punctuation left out.
string(REGEX MATCHALL "<h[1-6]>[^<]*</h[1-6]>" headings "${body}")
foreach(heading IN LISTS headings)
  string(REGEX REPLACE "^<h([1-6])>([^<]*)</h[1-6]>$" "\\1" level "${heading}")
  string(REGEX REPLACE "^<h[1-6]>([^<]*)</h[1-6]>$" "\\1" title "${heading}")
  string(TOLOWER "${title}" anchor)
  string(REGEX REPLACE "[!-,./:-@[-^`{-~]" "" anchor "${anchor}")
  string(REPLACE " " "-" anchor "${anchor}")
  string(REPLACE "${heading}" "<h${level} id=\"${anchor}\">${title}</h${level}>" body "${body}")
endforeach()

string(REGEX MATCH "<h1[^>]*>([^<]*)</h1>" title_tag "${body}")
set(title "${CMAKE_MATCH_1}")
file(WRITE ${OUT}/guia-do-operador.html "<!DOCTYPE html>
<html lang=\"pt-BR\">
<head>
<meta charset=\"utf-8\">
<title>${title}</title>
<style>
body { font-family: sans-serif; max-width: 52em; margin: 2em auto; padding: 0 1em; line-height: 1.45; }
img { max-width: 100%; }
code, pre { background: #f3f3f3; }
table { border-collapse: collapse; }
td, th { border: 1px solid #bbb; padding: 0.2em 0.5em; vertical-align: top; }
</style>
</head>
<body>
${body}</body>
</html>
")

get_filename_component(docs ${GUIDE} DIRECTORY)
string(REGEX MATCHALL "<img src=\"[^\"]+\"" pictures "${body}")
foreach(picture IN LISTS pictures)
  string(REGEX REPLACE "^<img src=\"([^\"]+)\"$" "\\1" file "${picture}")
  get_filename_component(folder ${OUT}/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY ${docs}/${file} DESTINATION ${folder})
endforeach()
