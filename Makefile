# The commands everybody uses; CMake does the building.
#   make        build build/flowe
#   make run    build and start Fernlowe on a copy of the demo sheet
#   make test   build and run every test, plain and under ASan and UBSan, the two side by side
#   make bench  measure start-up and key response in a pseudo-terminal, and --json
#   make fuzz   run each fuzz target for FUZZ_SECONDS (default 60)
#   make deb    build the Debian package build/flowe_<version>_<arch>.deb
# Each build has a folder of its own, so none rebuilds or changes another's:
#   build/       the program as shipped: make, run, install, deb, and what bench measures
#   build-test/  the tests, plain: the libraries built as for build/, test code built quickly
#   build-asan/  the tests under ASan and UBSan
#   fuzz-build/  the fuzz targets (clang)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=

PLAIN_TESTS = build-test
ASAN_TESTS = build-asan
# Ninja starts a test file's compile without waiting for the libraries it links. It names
# the generator of a new folder only: one made before keeps its own.
TESTS_GENERATOR = CMAKE_GENERATOR=Ninja
# The test builds keep line tables only (-g1): enough for a sanitizer's report and a failed
# test's stack, and a quarter less compile time than full debug information. The code is
# the same: the plain test build optimises as build/ does.
CONFIGURE_PLAIN_TESTS = $(TESTS_GENERATOR) cmake -S . -B $(PLAIN_TESTS) \
	-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
	-DFLOWE_TESTS=ON $(CMAKE_FLAGS) >/dev/null
CONFIGURE_ASAN_TESTS = $(TESTS_GENERATOR) cmake -S . -B $(ASAN_TESTS) \
	-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1" \
	-DFLOWE_TESTS=ON -DFLOWE_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
SANITIZERS = ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The two test builds, and then their two runs, go side by side; each one's output is
# printed whole when it is done.
SIDE_BY_SIDE = $(MAKE) --no-print-directory -j2 --output-sync=target

.PHONY: all run test test-plain test-asan bench fuzz deb install clean deps-run deps-test \
	build-plain-tests build-asan-tests run-plain-tests run-asan-tests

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

test: deps-test
	+@$(SIDE_BY_SIDE) build-plain-tests build-asan-tests
	+@$(SIDE_BY_SIDE) run-plain-tests run-asan-tests

test-plain: deps-test
	+@$(MAKE) --no-print-directory build-plain-tests
	+@$(MAKE) --no-print-directory run-plain-tests

test-asan: deps-test
	+@$(MAKE) --no-print-directory build-asan-tests
	+@$(MAKE) --no-print-directory run-asan-tests

build-plain-tests:
	$(CONFIGURE_PLAIN_TESTS)
	cmake --build $(PLAIN_TESTS) -j $(JOBS)

build-asan-tests:
	$(CONFIGURE_ASAN_TESTS)
	cmake --build $(ASAN_TESTS) -j $(JOBS)

run-plain-tests:
	cd $(PLAIN_TESTS) && ctest --output-on-failure -j $(JOBS) --timeout 120

run-asan-tests:
	cd $(ASAN_TESTS) && $(SANITIZERS) ctest --output-on-failure -j $(JOBS) --timeout 300

# The bench programs are built with the plain tests; they measure build/flowe, or the
# program FLOWE_BENCH_PROGRAM names.
bench: all deps-test
	@scripts/deps.sh bench
	$(CONFIGURE_PLAIN_TESTS)
	cmake --build $(PLAIN_TESTS) -j $(JOBS) --target flowe_bench flowe_json_bench
	FLOWE_BENCH_PROGRAM=$${FLOWE_BENCH_PROGRAM:-$(CURDIR)/build/flowe} \
		$(PLAIN_TESTS)/tests/bench/flowe_bench
	FLOWE_BENCH_PROGRAM=$${FLOWE_BENCH_PROGRAM:-$(CURDIR)/build/flowe} \
		$(PLAIN_TESTS)/tests/bench/flowe_json_bench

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
	rm -rf build $(PLAIN_TESTS) $(ASAN_TESTS) fuzz-build
