# The two entry points: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
# Where `make install` puts the application; PREFIX=$HOME/.local installs it for one user.
PREFIX ?= /usr/local

.PHONY: run test deps build

run: build
	./$(BUILD)/terrace

test: build
	cd ui && npm test && npm run e2e
	$(MAKE) fuzz FUZZ_SECONDS=20
	tests/run-ctest.sh $(BUILD)

deps:
	scripts/install-deps
	@if [ ! -f ui/node_modules/.package-lock.json ] || [ ui/package-lock.json -nt ui/node_modules/.package-lock.json ]; then \
		cd ui && npm ci --no-audit --no-fund; \
	fi

build: deps
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) -j $(JOBS)

.PHONY: install package
install: build
	cmake --install $(BUILD) --prefix "$(abspath $(PREFIX))"

# The Debian package, left in $(BUILD)/.
package: build
	cmake --build $(BUILD) --target package

# The libFuzzer targets of fuzz/: a clang build of their own, then each target for FUZZ_SECONDS.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
.PHONY: fuzz fuzz-build
fuzz-build: deps
	cmake -S fuzz -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++-14
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run.sh $(FUZZ_BUILD)

# A signed release for the self-updater (README.md, "Releasing"):
#   make release RELEASE_KEY=terrace.key RELEASE_PUBLIC_KEY=terrace.pub RELEASE_BASE_URL=https://…
# builds in RELEASE_BUILD and writes $(RELEASE_BUILD)/release/. RELEASE_NOTES is optional.
RELEASE_BUILD ?= build-release
export RELEASE_KEY RELEASE_PUBLIC_KEY RELEASE_BASE_URL RELEASE_NOTES RELEASE_BUILD JOBS
.PHONY: release
release: deps
	scripts/release
