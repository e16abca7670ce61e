// The pages' linter: typescript-eslint's recommended rules and the React hooks rules; `make test` runs it with
// no finding allowed.
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

export default tseslint.config(
  js.configs.recommended,
  ...tseslint.configs.recommended,
  reactHooks.configs.flat.recommended,
  {
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      // Leaving a field out by destructuring the rest is how a record loses a key here.
      "@typescript-eslint/no-unused-vars": ["error", { ignoreRestSiblings: true }],
      // The effects that reset state do so as their subscription or input changes, in the same step that
      // starts the new one; moving the reset into render would split one step in two.
      "react-hooks/set-state-in-effect": "off",
    },
  },
  {
    // Tests (and their fixtures) hand a hook's value out of a probe component to the test body.
    files: ["**/*.test.{ts,tsx}", "**/*.fixture.{ts,tsx}", "test/**", "browser/**"],
    rules: { "react-hooks/globals": "off" },
  },
);
