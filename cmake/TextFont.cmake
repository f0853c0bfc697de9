# The 8 x 8 text font, drawn in data/font/textfont.txt, compiled into the program by a small
# generator that shares the font tool's source parser and the tools' file handling (and
# nothing of the game).
set(TEXT_FONT_SOURCE ${CMAKE_SOURCE_DIR}/data/font/textfont.txt)
set(BOUNCETRON_TEXT_FONT_CPP ${CMAKE_BINARY_DIR}/generated/text_font_8x8.cpp)
add_executable(bouncetron-textfont-embed ${CMAKE_SOURCE_DIR}/tools/font/text_font_embed.cpp
  ${CMAKE_SOURCE_DIR}/tools/font/font_source.cpp ${CMAKE_SOURCE_DIR}/src/writers/tool_files.cpp)
target_include_directories(bouncetron-textfont-embed PRIVATE ${CMAKE_SOURCE_DIR}/tools/font
  ${CMAKE_SOURCE_DIR}/src)
# At the top of the build folder, where the tests of its errors start it.
set_target_properties(bouncetron-textfont-embed PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_custom_command(OUTPUT ${BOUNCETRON_TEXT_FONT_CPP}
  COMMAND bouncetron-textfont-embed ${TEXT_FONT_SOURCE} -o ${BOUNCETRON_TEXT_FONT_CPP}
  DEPENDS bouncetron-textfont-embed ${TEXT_FONT_SOURCE}
  COMMENT "Embedding the 8 x 8 text font")
