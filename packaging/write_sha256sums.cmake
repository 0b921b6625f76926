# Run by cpack once it has made the packages, before it moves them to CPACK_PACKAGE_DIRECTORY:
# SHA256SUMS there, in the format `sha256sum -c` reads, so that a download can be checked.
set(sums "")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    file(SHA256 ${package} sum)
    get_filename_component(name ${package} NAME)
    string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS "${sums}")
