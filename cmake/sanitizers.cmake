# -DZT_SANITIZE=ON builds the whole suite with AddressSanitizer and
# UndefinedBehaviorSanitizer; any finding stops the program.
option(ZT_SANITIZE "Build with ASan and UBSan" OFF)
if(ZT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
