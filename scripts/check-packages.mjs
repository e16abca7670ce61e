// Checks that every system file a build used comes from a Debian package that scripts/debian-packages.txt
// lists, or that a listed package depends on (Depends and Pre-Depends, recursively; Recommends do not count).
// The files are the headers in the compiler's dependency files, the libraries on the link lines, and the files
// named in CMake's cache and read while configuring, outside the checkout.
//
//   node scripts/check-packages.mjs [--junit report.xml] build-dir...
//
// Exits non-zero and names each file and its package when one is not covered.
import { execFileSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync, realpathSync, statSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const listFile = join(root, "scripts/debian-packages.txt");

// A developer's compiler launcher (ccache, a timing wrapper) is not part of the build.
const launcherEntry = /^CMAKE_[A-Z]+_(COMPILER|LINKER)_LAUNCHER$/;

function parseArguments(argv) {
  const args = { junit: null, buildDirs: [] };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === "--junit") args.junit = argv[++i];
    else args.buildDirs.push(resolve(argv[i]));
  }
  if (args.buildDirs.length === 0) {
    console.error("usage: check-packages.mjs [--junit report.xml] build-dir...");
    process.exit(2);
  }
  return args;
}

function* walk(folder) {
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) yield* walk(path);
    else if (entry.isFile()) yield path;
  }
}

// Make's dependency syntax: "target: dep dep \" with spaces in names escaped.
function dependencyFileEntries(text) {
  return text
    .replace(/\\\n/g, " ")
    .split(/(?<!\\)\s+/)
    .filter((word) => word && !word.endsWith(":"))
    .map((word) => word.replace(/\\ /g, " "));
}

function linkLineEntries(text) {
  return text.split(/\s+/).filter((word) => word.startsWith("/"));
}

// Values in CMake's cache that name files, lists split on ";"; the launchers apart.
function cacheEntries(text) {
  const files = [], launchers = [];
  for (const line of text.split("\n")) {
    const match = /^([A-Za-z0-9_.+-]+):[A-Z]+=(.*)$/.exec(line);
    if (!match) continue;
    const paths = match[2].split(";").filter((value) => value.startsWith("/"));
    (launcherEntry.test(match[1]) ? launchers : files).push(...paths);
  }
  return { files, launchers };
}

// CMake's own list of the files it read while configuring (modules, package configurations).
function configureEntries(text) {
  return [...text.matchAll(/^\s*"([^"]+)"\s*$/gm)].map((match) => match[1]);
}

function filesUsedBy(buildDir) {
  const used = new Set();
  const add = (paths) => paths.forEach((path) => used.add(path));
  const cache = join(buildDir, "CMakeCache.txt");
  if (!existsSync(cache)) throw new Error(`${buildDir} has not been configured (no CMakeCache.txt)`);
  const { files, launchers } = cacheEntries(readFileSync(cache, "utf8"));
  add(files);
  const makefileInputs = join(buildDir, "CMakeFiles/Makefile.cmake");
  if (existsSync(makefileInputs)) add(configureEntries(readFileSync(makefileInputs, "utf8")));
  for (const path of walk(buildDir)) {
    if (path.endsWith(".o.d")) add(dependencyFileEntries(readFileSync(path, "utf8")));
    else if (path.endsWith("/link.txt")) add(linkLineEntries(readFileSync(path, "utf8")));
  }
  for (const launcher of launchers) used.delete(launcher);
  return used;
}

function isSystemFile(path, buildDirs) {
  if (!path.startsWith("/")) return false;
  if (path === root || path.startsWith(root + "/")) return false;
  if (buildDirs.some((dir) => path.startsWith(dir + "/"))) return false;
  try {
    return statSync(path).isFile();
  } catch {
    return false;
  }
}

function listedPackages() {
  return readFileSync(listFile, "utf8")
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line && !line.startsWith("#"));
}

const withoutArchitecture = (name) => name.replace(/:[a-z0-9-]+$/, "");

// Debian never declares a dependency on its essential packages (coreutils, dpkg, ...): every system has them.
function essentialPackages() {
  const output = execFileSync("dpkg-query", ["-W", "-f", "${Package} ${Essential}\\n"], { encoding: "utf8" });
  return output.split("\n").filter((line) => line.endsWith(" yes")).map((line) => line.split(" ")[0]);
}

// The given packages and every package they reach through Depends and Pre-Depends, among those installed.
function coveredPackages(listed) {
  const output = execFileSync(
    "apt-cache",
    ["depends", "--recurse", "--installed", "--no-recommends", "--no-suggests", "--no-conflicts", "--no-breaks",
      "--no-replaces", "--no-enhances", ...listed],
    { encoding: "utf8", maxBuffer: 64 << 20 },
  );
  const covered = new Set(listed);
  for (const line of output.split("\n")) {
    if (/^[^\s<]/.test(line)) covered.add(withoutArchitecture(line.trim()));
    const dependency = /^\s+\|?(Depends|PreDepends): ([^<\s]+)/.exec(line);
    if (dependency) covered.add(withoutArchitecture(dependency[2]));
  }
  return covered;
}

// dpkg records a path as its package installed it: a file reached through a symbolic link (a compiler
// alternative) is found under its real path, and one of the merged /usr under its old place (/bin, /lib).
function owners(paths) {
  const found = new Map();
  const query = (list) => {
    if (list.length === 0) return;
    let output;
    try {
      output = execFileSync("dpkg-query", ["-S", ...list], { encoding: "utf8", maxBuffer: 64 << 20, stdio: ["ignore", "pipe", "ignore"] });
    } catch (error) {
      output = error.stdout ?? ""; // dpkg-query exits 1 when some path has no package; the rest still printed
    }
    for (const line of output.split("\n")) {
      const match = /^(.+?): (\/.*)$/.exec(line);
      if (!match || line.startsWith("diversion ")) continue;
      found.set(match[2], match[1].split(", ").map(withoutArchitecture));
    }
  };
  const chunk = 2000;
  for (let i = 0; i < paths.length; i += chunk) query(paths.slice(i, i + chunk));
  const lookInstead = (alias) => {
    const aliases = new Map(paths.filter((path) => !found.has(path)).map((path) => [path, alias(path)]));
    query([...new Set(aliases.values())].filter((path) => path && !found.has(path)));
    for (const [path, other] of aliases) if (found.has(other)) found.set(path, found.get(other));
  };
  lookInstead((path) => realpathSync(path));
  lookInstead((path) => realpathSync(path).replace(/^\/usr(?=\/(bin|sbin|lib[^/]*)\/)/, ""));
  return found;
}

function writeJunit(file, problems) {
  const escape = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
  const name = "every system file the build uses comes from a listed Debian package";
  const body = problems.length
    ? `<failure message="${problems.length} file(s) not covered">${escape(problems.join("\n"))}</failure>`
    : "";
  writeFileSync(
    file,
    `<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="debian-packages" tests="1" failures="${problems.length ? 1 : 0}">\n` +
      `<testcase classname="debian-packages" name="${escape(name)}">${body}</testcase>\n</testsuite>\n`,
  );
}

function main() {
  const args = parseArguments(process.argv.slice(2));
  const files = new Set();
  try {
    for (const dir of args.buildDirs) for (const path of filesUsedBy(dir)) if (isSystemFile(path, args.buildDirs)) files.add(path);
  } catch (error) {
    if (args.junit) writeJunit(args.junit, [error.message]);
    console.error(`check-packages: ${error.message}`);
    process.exit(1);
  }
  const sorted = [...files].sort();
  const owner = owners(sorted);
  const covered = coveredPackages([...listedPackages(), ...essentialPackages()]);

  const problems = [];
  for (const path of sorted) {
    const packages = owner.get(path);
    if (!packages) problems.push(`${path} belongs to no Debian package`);
    else if (!packages.some((name) => covered.has(name))) {
      problems.push(`${path} belongs to ${packages.join(", ")}, which scripts/debian-packages.txt does not list or reach through Depends`);
    }
  }
  if (args.junit) writeJunit(args.junit, problems);
  for (const problem of problems) console.error(`check-packages: ${problem}`);
  console.log(`check-packages: ${sorted.length} system files from ${new Set([...owner.values()].flat()).size} packages; ` +
    (problems.length ? `${problems.length} not covered by scripts/debian-packages.txt` : "all covered by scripts/debian-packages.txt"));
  process.exit(problems.length ? 1 : 0);
}

main();
