# Makes one language's manual: every NN-name.md of SOURCE becomes OUT/NN-name.html, and index.md
# becomes OUT/index.html followed by the table of contents (every chapter with its sections).
#
#   cmake -DCMARK=cmark-gfm -DLANGUAGE=en-US -DSOURCE=docs/manual/en-US -DOUT=DIR -DSTYLE=manual.css
#         -P BuildManual.cmake
#
# Links between chapters are written to the .md files, so they work where the Markdown is read too;
# here they point to the .html pages. Sections get the ids s1, s2, ... in their page.

cmake_minimum_required(VERSION 3.20)

foreach(var CMARK LANGUAGE SOURCE OUT STYLE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "BuildManual.cmake needs -D${var}=...")
  endif()
endforeach()

# The words around the pages, per language.
if(LANGUAGE STREQUAL "zh-CN")
  set(word_contents "目录")
  set(word_previous "上一章")
  set(word_next "下一章")
  set(word_title "Tovik 用户手册")
else()
  set(word_contents "Contents")
  set(word_previous "Previous")
  set(word_next "Next")
  set(word_title "Tovik user's manual")
endif()

# Markdown to HTML, with the links to other chapters turned to their pages.
function(markdown_to_html file out_var)
  execute_process(
    COMMAND ${CMARK} --extension table --extension autolink --extension strikethrough --to html ${file}
    OUTPUT_VARIABLE html
    RESULT_VARIABLE result
    ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmark-gfm failed on ${file}: ${error}")
  endif()
  string(REGEX REPLACE "href=\"([A-Za-z0-9_-]+)\\.md([#\"])" "href=\"\\1.html\\2" html "${html}")
  set(${out_var} "${html}" PARENT_SCOPE)
endfunction()

# Strips tags from a piece of HTML, for a heading's text in the table of contents.
function(plain_text html out_var)
  string(REGEX REPLACE "<[^>]*>" "" text "${html}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Gives every h2 of a page the id sN; returns the page and a list of "sN|text" entries.
function(number_sections html page_var sections_var)
  set(done "")
  set(rest "${html}")
  set(sections "")
  set(n 0)
  while(TRUE)
    string(FIND "${rest}" "<h2>" at)
    if(at EQUAL -1)
      break()
    endif()
    math(EXPR n "${n} + 1")
    string(SUBSTRING "${rest}" 0 ${at} before)
    math(EXPR after_tag "${at} + 4")
    string(SUBSTRING "${rest}" ${after_tag} -1 rest)
    string(FIND "${rest}" "</h2>" end)
    string(SUBSTRING "${rest}" 0 ${end} heading)
    plain_text("${heading}" text)
    # A list cannot hold ";" (which entities such as &amp; end with): kept aside until written.
    string(REPLACE ";" "@SEMICOLON@" text "${text}")
    list(APPEND sections "s${n}|${text}")
    string(APPEND done "${before}<h2 id=\"s${n}\">")
  endwhile()
  string(APPEND done "${rest}")
  set(${page_var} "${done}" PARENT_SCOPE)
  set(${sections_var} "${sections}" PARENT_SCOPE)
endfunction()

function(page_title html out_var)
  if(html MATCHES "<h1>(.*)</h1>")
    string(REGEX REPLACE "</h1>.*" "" heading "${CMAKE_MATCH_1}")
    plain_text("${heading}" text)
    set(${out_var} "${text}" PARENT_SCOPE)
  else()
    set(${out_var} "" PARENT_SCOPE)
  endif()
endfunction()

function(write_page file title body)
  file(
    WRITE ${file}
    "<!DOCTYPE html>\n<html lang=\"${LANGUAGE}\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>${title}</title>\n<link rel=\"stylesheet\" href=\"manual.css\">\n</head>\n<body>\n"
    "<main>\n${body}</main>\n</body>\n</html>\n")
endfunction()

file(MAKE_DIRECTORY ${OUT})
file(GLOB stale ${OUT}/*.html)
if(stale)
  file(REMOVE ${stale})
endif()
configure_file(${STYLE} ${OUT}/manual.css COPYONLY)

file(GLOB chapters RELATIVE ${SOURCE} ${SOURCE}/[0-9][0-9]-*.md)
list(SORT chapters)
if(NOT EXISTS ${SOURCE}/index.md OR NOT chapters)
  message(FATAL_ERROR "${SOURCE} needs index.md and chapters named NN-name.md")
endif()

# Every chapter once, to know the titles for the neighbours' links.
set(names "")
foreach(chapter ${chapters})
  string(REGEX REPLACE "\\.md$" "" name "${chapter}")
  list(APPEND names ${name})
  markdown_to_html(${SOURCE}/${chapter} html_${name})
  page_title("${html_${name}}" title_${name})
  if(title_${name} STREQUAL "")
    message(FATAL_ERROR "${SOURCE}/${chapter} has no title (a line starting with '# ')")
  endif()
endforeach()

set(toc "<nav class=\"toc\">\n<h2 id=\"contents\">${word_contents}</h2>\n<ol>\n")
list(LENGTH names count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET names ${i} name)
  number_sections("${html_${name}}" page sections)
  set(nav "<nav class=\"pages\">")
  if(i GREATER 0)
    math(EXPR p "${i} - 1")
    list(GET names ${p} previous)
    string(APPEND nav "<a rel=\"prev\" href=\"${previous}.html\">← ${word_previous}: ${title_${previous}}</a>")
  endif()
  string(APPEND nav "<a href=\"index.html#contents\">${word_contents}</a>")
  if(i LESS last)
    math(EXPR n "${i} + 1")
    list(GET names ${n} next)
    string(APPEND nav "<a rel=\"next\" href=\"${next}.html\">${word_next}: ${title_${next}} →</a>")
  endif()
  string(APPEND nav "</nav>\n")
  write_page(${OUT}/${name}.html "${title_${name}} — ${word_title}" "${nav}${page}${nav}")

  string(APPEND toc "<li><a href=\"${name}.html\">${title_${name}}</a>")
  if(sections)
    string(APPEND toc "\n<ol>\n")
    foreach(section ${sections})
      string(FIND "${section}" "|" bar)
      string(SUBSTRING "${section}" 0 ${bar} id)
      math(EXPR bar "${bar} + 1")
      string(SUBSTRING "${section}" ${bar} -1 text)
      string(REPLACE "@SEMICOLON@" ";" text "${text}")
      string(APPEND toc "<li><a href=\"${name}.html#${id}\">${text}</a></li>\n")
    endforeach()
    string(APPEND toc "</ol>\n")
  endif()
  string(APPEND toc "</li>\n")
endforeach()
string(APPEND toc "</ol>\n</nav>\n")

markdown_to_html(${SOURCE}/index.md index)
list(GET names 0 first)
write_page(${OUT}/index.html "${word_title}"
           "${index}${toc}<nav class=\"pages\"><a rel=\"next\" href=\"${first}.html\">${word_next}: ${title_${first}} →</a></nav>\n")
