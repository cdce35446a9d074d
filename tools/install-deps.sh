#!/bin/sh
# Installs every build and test dependency on a Debian 12 machine (run as root).
# Safe to run more than once.
set -eu

export DEBIAN_FRONTEND=noninteractive

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
fi
apt-get update -q

# Libraries needed in both the 32-bit (module) and 64-bit (ThreadSanitizer) builds.
LIBS="libtinyxml-dev libboost1.74-dev libboost-system1.74-dev libboost-thread1.74-dev
      libboost-date-time1.74-dev libboost-regex1.74-dev libproc2-dev
      libgtest-dev libgmock-dev libbenchmark-dev"
PKGS=""
for p in $LIBS; do
    PKGS="$PKGS $p:i386 $p:amd64"
done

apt-get install -y -q --no-install-recommends \
    g++ g++-multilib cmake make ninja-build pkg-config file binutils \
    nlohmann-json3-dev \
    smartmontools sdparm lshw pciutils coreutils procps lsb-release \
    $PKGS
