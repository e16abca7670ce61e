// Runs the fake as its own process. Prints one JSON line when ready:
//   {"port": 43121, "caPath": "/tmp/.../ca.pem", "hosts": {...}, "control": "/__control/"}
// and serves until SIGTERM or SIGINT, or, with --exit-with-stdin, until its standard input closes (so a
// crashed test that started it through a pipe leaves nothing behind).
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { CONTROL_PREFIX } from "./control/controlRoutes.ts";
import { startFakeService } from "./index.ts";

const USAGE = "usage: tsx src/main.ts [--port N] [--ca-out FILE] [--config build.json] [--exit-with-stdin]";

async function main(): Promise<void> {
  const { values } = parseArgs({
    options: {
      port: { type: "string", default: "0" },
      "ca-out": { type: "string" },
      config: { type: "string" },
      "exit-with-stdin": { type: "boolean", default: false },
      help: { type: "boolean", default: false },
    },
  });
  if (values.help) {
    console.log(USAGE);
    return;
  }
  const port = Number(values.port);
  if (!Number.isInteger(port) || port < 0 || port > 65535) throw new Error(`--port must be 0 to 65535, not "${values.port}"\n${USAGE}`);
  const ownFolder = values["ca-out"] ? null : mkdtempSync(join(tmpdir(), "tolvo-fake-"));
  const caPath = values["ca-out"] ?? join(ownFolder!, "ca.pem");
  const fake = await startFakeService({ port, caPath, buildConfig: values.config });
  const stop = () => {
    fake.close().then(() => {
      if (ownFolder) rmSync(ownFolder, { recursive: true, force: true });
      process.exit(0);
    });
  };
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
  if (values["exit-with-stdin"]) {
    process.stdin.on("end", stop);
    process.stdin.on("error", stop);
    process.stdin.resume();
  }
  process.stdout.write(`${JSON.stringify({ port: fake.port, caPath, hosts: fake.hosts, control: CONTROL_PREFIX })}\n`);
}

main().catch((error: Error) => {
  process.stderr.write(`fake service: ${error.message}\n`);
  process.exit(1);
});
