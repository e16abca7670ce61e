# The project's entry points. `make run` and `make test` are the whole set-up on a fresh Debian 12 machine.
SHELL := /bin/bash

.PHONY: setup build build-web run dev test bench clean

setup:
	@scripts/setup.sh

# The shipped program (build/release: no test hooks), plus the pages it embeds.
build: build-web
	@scripts/build.sh release

build-web:
	@cd web && npm run --silent build

run: setup build
	@scripts/run.sh

# The pages from the development server, reloaded as they change, in the development build (build/test).
dev: setup build-web
	@scripts/build.sh test
	@scripts/dev.sh

test: setup
	@scripts/test.sh

bench: setup
	@scripts/build.sh bench
	@scripts/bench.sh

clean:
	rm -rf build dist
