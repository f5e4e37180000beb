# cmake -DFOLDER=<resources folder> -P WriteResourceManifest.cmake
#
# Lists every file of the resources folder in FOLDER/manifest.txt, after a
# first line that stamps the build, for a platform that must copy the
# resources out of its package (Android): a new stamp means a new copy.
file(GLOB_RECURSE files RELATIVE ${FOLDER} ${FOLDER}/*)
list(REMOVE_ITEM files manifest.txt)
list(SORT files)
string(TIMESTAMP stamp "%Y-%m-%dT%H:%M:%SZ" UTC)
list(JOIN files "\n" lines)
file(WRITE ${FOLDER}/manifest.txt "build ${stamp}\n${lines}\n")
