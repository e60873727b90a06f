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
