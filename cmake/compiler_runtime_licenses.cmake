# The licences of the compiler's run-time libraries, for a package that carries them or links
# them in: the copyright file Debian ships with the package that holds each library, and the
# GNU GPL version 3, to which the GCC run-time's exception refers.
function(install_debian_copyright name library destination)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
                    OUTPUT_VARIABLE library_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(REAL_PATH ${library_path} library_path)
    execute_process(COMMAND dpkg-query --search ${library_path}
                    OUTPUT_VARIABLE owner RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "no Debian package holds ${library_path}, whose licence goes along")
    endif()
    string(REGEX REPLACE "[:,].*" "" owner "${owner}")
    install(FILES /usr/share/doc/${owner}/copyright DESTINATION ${destination}/${name}
            COMPONENT kiosk)
endfunction()

# The GCC run-time (libstdc++, libgcc): on Windows its DLLs ship beside the programs, on Linux
# the portable programs link it in.
function(install_compiler_runtime_licenses destination)
    if(WIN32)
        install_debian_copyright(gcc-runtime libstdc++-6.dll ${destination})
        # The C run-time and the POSIX threads of MinGW-w64, in every program and as a DLL.
        install_debian_copyright(mingw-w64-runtime libwinpthread-1.dll ${destination})
    else()
        install_debian_copyright(gcc-runtime libstdc++.a ${destination})
    endif()
    install(FILES /usr/share/common-licenses/GPL-3 DESTINATION ${destination}/gcc-runtime
            COMPONENT kiosk)
endfunction()
