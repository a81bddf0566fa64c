# Every fuzz target of this folder and what it links: the library its reader
# lives in, and the leak suppressions it needs. Read by this folder's build of
# the libFuzzer targets and by tests/fuzz_replay, which links each target's
# entry function with a plain main and runs it over the target's inputs under
# the sanitizers of the test build.
#
# Each entry is <target>:<library>:<suppressions>, where <suppressions> is
#   fonts       the font caches of fontconfig, FreeType and the Qt font
#               database (tests/platform_paint/lsan_suppressions.cpp)
#   fontconfig  fontconfig's own caches only (lsan_fontconfig.cpp)
#   none
set(ZQ_FUZZ_TARGETS
    projfile_fuzz:zq50core:fonts
    webgen_fuzz:zq50core:fontconfig
    edit_paste_fuzz:zq50core:fontconfig
    qgroup_clip_fuzz:zq50core:fonts
    pictures_fuzz:zq50core:fontconfig
    xml_read_fuzz:zq50core:none
    rule_compile_fuzz:zq50core:fonts
    sdf_fuzz:zq50core:fonts
    pml_file_fuzz:brindlex:fonts
    scanfile_fuzz:vellcore:fonts
    picture_files_fuzz:zqpaint:fonts
    clip_items_fuzz:zq50core:fonts
    figure_groups_fuzz:zq50core:fonts
    pml_project_fuzz:zq50core:fonts
    banner_clip_fuzz:zq50core:fonts
    qstnr_import_fuzz:zq50core:fonts
    text_import_fuzz:zq50core:fonts
    figure_clip_fuzz:zq50core:fonts
    import_source_fuzz:zq50core:fonts
    import_pass_fuzz:zq50core:fonts
    pin_file_fuzz:zq50core:fonts)

# The leak checker's options of every fuzz target and of the replay.
set(ZQ_FUZZ_LSAN_OPTIONS ${CMAKE_SOURCE_DIR}/tests/fuzz/lsan_options.cpp)

# The source of a kind of leak suppressions (none: nothing) into out.
function(zq_fuzz_suppressions kind out)
  if(kind STREQUAL "fonts")
    set(${out} ${CMAKE_SOURCE_DIR}/tests/platform_paint/lsan_suppressions.cpp PARENT_SCOPE)
  elseif(kind STREQUAL "fontconfig")
    set(${out} ${CMAKE_SOURCE_DIR}/tests/fuzz/lsan_fontconfig.cpp PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()
