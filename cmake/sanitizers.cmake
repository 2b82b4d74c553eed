# -DZT_SANITIZE=ON builds the whole suite with AddressSanitizer and
# UndefinedBehaviorSanitizer; any finding stops the program.
option(ZT_SANITIZE "Build with ASan and UBSan" OFF)
if(ZT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# -DZT_TSAN=ON builds with ThreadSanitizer, for the tests of XLATE's threads.
option(ZT_TSAN "Build with ThreadSanitizer" OFF)
if(ZT_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
