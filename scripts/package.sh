#!/usr/bin/env bash
# Builds the Debian package dist/vireo_VERSION_ARCH.deb from the build tree
# that scripts/test.sh uses (build/, configured and built here if needed):
# CPack's DEB generator over the same install rules as scripts/run.sh, with
# /usr as the prefix and the dependencies from dpkg-shlibdeps.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build -j"$(nproc)" --target vireo vireo-probe vireo_manual
mkdir -p dist
# cpack writes its staging tree under build/; the package's files are owned
# by root whoever builds it.
(cd build && cpack -G DEB -B "$PWD/../dist/cpack" >/dev/null)
package=$(ls dist/cpack/vireo_*.deb)
mv -f "$package" dist/
rm -rf dist/cpack
echo "dist/$(basename "$package")"
