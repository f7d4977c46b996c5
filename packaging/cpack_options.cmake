# Read by cpack for each generator: the Debian packages take their two components, installed
# under "/"; the archive takes the portable folder.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_COMPONENTS_ALL vantrell-headless)
    if(CPACK_VANTRELL_GUI)
        list(PREPEND CPACK_COMPONENTS_ALL vantrell)
    endif()
    set(CPACK_PACKAGING_INSTALL_PREFIX "/")
elseif(CPACK_GENERATOR STREQUAL "TGZ")
    set(CPACK_COMPONENTS_ALL portable)
    set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
endif()
