# The two entry points for a newcomer: `make run` and `make test`.
# Both install what is missing, build, and then start the program or run
# the whole test suite.
JOBS ?= $(shell nproc)
BUILD ?= build

.PHONY: deps configure build run test bench fuzz clean

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Debug -DTALLYKEEPER_SANITIZE=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tallykeeper
	@mkdir -p ledger
	@cd ledger && ../$(BUILD)/tallykeeper

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTALLYKEEPER_SANITIZE=OFF -DTALLYKEEPER_TESTS=OFF -DTALLYKEEPER_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@bash scripts/run-benchmarks build-bench

# The fuzz targets of tests/fuzz as libFuzzer programs, built with clang in
# build-fuzz and run FUZZ_SECONDS each. Only this target installs clang.
FUZZ_SECONDS ?= 60
fuzz:
	@bash scripts/install-deps --fuzz
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLYKEEPER_SANITIZE=ON -DTALLYKEEPER_TESTS=OFF -DTALLYKEEPER_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_input_decoder fuzz_picture_reader
	@bash tests/fuzz/run-fuzzers build-fuzz $(FUZZ_SECONDS)

clean:
	@rm -rf $(BUILD) build-bench build-fuzz
