# lld links the large test binaries (Qt, GoogleTest, debug information) in a
# small part of the default linker's time.
option(VORNIX_LLD "Link with lld when it is installed" ON)
if(VORNIX_LLD)
  find_program(VORNIX_LLD_PROGRAM ld.lld)
  if(VORNIX_LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
