# Front door to the CMake build. `make test` runs every test three times: in
# the normal build, in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, and in a clang build; and checks the formatting.
BUILD      ?= build
SAN_BUILD  ?= build-san
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
CLANG_BUILD ?= build-clang
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local

.PHONY: all deps test-deps web-deps test test-plain test-san test-clang check-format check-tidy demo demo-web bench soak fuzz install uninstall clean

all: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEMPORA_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

# Each target installs only the packages it needs (scripts/install-deps.sh).
deps:
	@./scripts/install-deps.sh build

test-deps:
	@./scripts/install-deps.sh build test

# The web demo's npm packages, pinned by web/package-lock.json (node and npm
# come with the test packages).
# Without them (no npm, no network) the tests go on and the browser tests
# are reported as skipped.
web-deps: test-deps
	@./scripts/install-web-deps.sh || echo "web demo packages not installed: the browser tests are skipped"

test-plain: all test-deps web-deps
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-san: test-deps web-deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTEMPORA_SANITIZE=ON -DTEMPORA_WERROR=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

test-clang: test-deps web-deps
	CXX=clang++ cmake -S . -B $(CLANG_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTEMPORA_WERROR=ON
	cmake --build $(CLANG_BUILD) -j $(JOBS)
	cd $(CLANG_BUILD) && ctest --output-on-failure -j $(JOBS)

check-format: test-deps
	./scripts/check-format.sh

# clang-tidy with .clang-tidy's checks, on the plain build's compile commands.
check-tidy: all test-deps
	./scripts/check-tidy.sh $(BUILD)

test: check-format test-plain test-san test-clang

demo: all
	mkdir -p data/demo/nwork
	cd data/demo && ../../$(BUILD)/tempora door.cfg LOCAL /NWORK=nwork

WEB_PORT ?= 8023
demo-web: all web-deps
	node web/server.mjs --door $(BUILD)/tempora --port $(WEB_PORT)

bench:
	@./scripts/install-deps.sh build bench
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEMPORA_TESTS=OFF -DTEMPORA_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	./bench/run.sh $(BENCH_BUILD)

soak: all
	./tests/soak/run.sh $(BUILD)

fuzz:
	@./scripts/install-deps.sh build fuzz
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTEMPORA_TESTS=OFF -DTEMPORA_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	./fuzz/run.sh $(FUZZ_BUILD)

install: all
	cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	cmake -DMANIFEST=$(BUILD)/install_manifest.txt -DDIRS=$(BUILD)/install_dirs.txt -P tools/uninstall.cmake

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(CLANG_BUILD)
