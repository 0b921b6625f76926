# The one date every package carries in place of the time it was built, so that the same source
# gives the same bytes: SOURCE_DATE_EPOCH when the caller sets one; else the date a source
# archive carries (git archive writes the commit's time into packaging/source-date-epoch);
# else the time of the clone's last commit; else the changelog's date. It goes into the build
# folder's file source-date-epoch, which the package scripts read, and into
# KIOSK_SOURCE_DATE_EPOCH.
file(READ ${PROJECT_SOURCE_DIR}/packaging/source-date-epoch archive_date)
string(STRIP "${archive_date}" archive_date)
find_package(Git QUIET)
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(KIOSK_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
elseif(archive_date MATCHES "^[0-9]+$")
    set(KIOSK_SOURCE_DATE_EPOCH ${archive_date})
elseif(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE KIOSK_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_status)
    if(NOT git_status EQUAL 0)
        message(FATAL_ERROR "git cannot tell the time of the last commit; set SOURCE_DATE_EPOCH")
    endif()
else()
    # A copy with neither: the changelog's newest entry, as Debian's own tools take it.
    file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog.in changelog_date
         REGEX "^ -- .*  [A-Z][a-z][a-z], " LIMIT_COUNT 1)
    string(REGEX REPLACE ".*  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9:]+) .*"
           "\\1 \\2 \\3 \\4" changelog_date "${changelog_date}")
    execute_process(COMMAND date -u -d "${changelog_date}" +%s
                    OUTPUT_VARIABLE KIOSK_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(NOT KIOSK_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no date for the packages: SOURCE_DATE_EPOCH is \"${KIOSK_SOURCE_DATE_EPOCH}\"")
endif()
file(WRITE ${PROJECT_BINARY_DIR}/source-date-epoch "${KIOSK_SOURCE_DATE_EPOCH}\n")
