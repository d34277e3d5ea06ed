# Writes the site's service worker (cmake -P): the template WORKER_IN with
# the build's version, made from the contents of the site's files, and the
# list of those files. Run by the browser build whenever a file of the
# site changes.
#
#   cmake -DSITE=DIR -DWORKER_IN=FILE -DWORKER=FILE -DFILES="a;b;..." -P site_worker.cmake

set(hashes "")
set(quoted "")
foreach(name IN LISTS FILES)
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND hashes "${name} ${hash}\n")
  if(quoted)
    string(APPEND quoted ", ")
  endif()
  string(APPEND quoted "\"${name}\"")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 ORV_SITE_VERSION)
set(ORV_SITE_FILES "\"./\", ${quoted}")
configure_file(${WORKER_IN} ${WORKER} @ONLY)
