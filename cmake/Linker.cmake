# LLVM's linker where it is installed: it links the large sanitizer test programs several times
# faster than the system's default one, which stays in use where lld is missing.
option(VA_USE_LLD "Link with lld when it is installed" ON)
if(VA_USE_LLD)
    find_program(VA_LLD ld.lld)
    if(VA_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()
