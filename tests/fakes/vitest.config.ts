import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["test/**/*.test.ts"],
    environment: "node",
    // Each file starts its own fake; files are independent and may run side by side.
    testTimeout: 15_000,
  },
});
