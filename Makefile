# The commands everybody uses; CMake does the building.
#   make        build build/flowe
#   make run    build and start Fernlowe on a copy of the demo sheet
#   make test   build and run every test, then again under ASan and UBSan
#   make bench  measure start-up and key response in a pseudo-terminal, and --json
#   make fuzz   run each fuzz target for FUZZ_SECONDS (default 60)
#   make deb    build the Debian package build/flowe_<version>_<arch>.deb
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=

.PHONY: all run test test-plain test-asan bench fuzz deb install clean deps-run deps-test

all: deps-run
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLOWE_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS) --target flowe flowe-demo

deps-run:
	@scripts/deps.sh run

deps-test:
	@scripts/deps.sh test

run: all
	build/flowe-demo build/DEMO.FLW
	cd build && ./flowe DEMO.FLW

test: test-plain test-asan

test-plain: deps-test
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLOWE_TESTS=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS)
	cd build && ctest --output-on-failure -j $(JOBS) --timeout 120

test-asan: deps-test
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DFLOWE_TESTS=ON -DFLOWE_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 300

bench: deps-test
	@scripts/deps.sh bench
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLOWE_TESTS=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS) --target flowe flowe_bench flowe_json_bench
	build/tests/bench/flowe_bench
	build/tests/bench/flowe_json_bench

fuzz:
	@scripts/deps.sh fuzz
	CXX=clang++ cmake -S . -B fuzz-build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLOWE_TESTS=OFF -DFLOWE_FUZZ=ON >/dev/null
	cmake --build fuzz-build -j $(JOBS)
	scripts/fuzz.sh fuzz-build $(FUZZ_SECONDS)

deb: all
	@scripts/deps.sh deb
	cd build && cpack -G DEB

install: all
	cmake --install build $(if $(PREFIX),--prefix $(PREFIX),)

clean:
	rm -rf build build-asan fuzz-build
