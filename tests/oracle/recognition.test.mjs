// Runs the recognition network on our executor and in ONNX Runtime on the same inputs (every text box found
// in a few rendered name-tag captures) and checks that both give the same scores and the same text.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import ort from "onnxruntime-node";
import { allowedClasses, decodeGreedy, readCharset } from "./ctc_text.mjs";

const sourceRoot = fileURLToPath(new URL("../..", import.meta.url));
const modelsFolder = join(sourceRoot, "models");
const modelFiles = ["ppocr-detection.onnx", "ppocr-recognition.onnx", "ppocr-charset.txt"];
// A relative path is taken from the source tree's root.
const dumpProgram = resolve(
  sourceRoot,
  process.env.TOLVO_RECOGNITION_ORACLE_DUMP ?? "build/test/tests/ocr/recognition_oracle_dump",
);

// Measured on these captures: at most 8e-5 apart, mostly below 1e-5 (the kernels sum in different orders);
// a fault in an operator moves scores by far more than this.
const tolerance = 1e-3;

const missingModels = modelFiles.filter((name) => !existsSync(join(modelsFolder, name)));
const skip = missingModels.length > 0 &&
  `models not found in ${modelsFolder} (run scripts/setup.sh): ${missingModels.join(", ")}`;

function readFloats(path, shape) {
  const bytes = readFileSync(path);
  const expected = shape.reduce((a, b) => a * b, 1);
  assert.equal(bytes.length, expected * 4,
    `${path} holds ${bytes.length} bytes, not the ${expected} floats of its shape`);
  return new Float32Array(bytes.buffer, bytes.byteOffset, expected);
}

// The first index where the two differ by more than the tolerance (not-a-number never agrees), and the
// largest difference.
function compareScores(ours, theirs) {
  let firstOff = -1;
  let largest = 0;
  for (let i = 0; i < ours.length; i++) {
    const difference = Math.abs(ours[i] - theirs[i]);
    if (!(difference <= tolerance) && firstOff < 0) firstOff = i;
    if (difference > largest) largest = difference;
  }
  return { firstOff, largest };
}

function runDump(outFolder) {
  assert.ok(existsSync(dumpProgram), `${dumpProgram} not found: build the test tree (scripts/build.sh test) ` +
    "or name the program in TOLVO_RECOGNITION_ORACLE_DUMP");
  const run = spawnSync(dumpProgram, [modelsFolder, outFolder], { encoding: "utf8" });
  if (run.error) assert.fail(`${dumpProgram} could not run: ${run.error.message}`);
  assert.equal(run.status, 0, `${dumpProgram} failed (${run.status ?? run.signal}): ${run.stderr.trim()}`);
  return JSON.parse(readFileSync(join(outFolder, "manifest.json"), "utf8")).boxes;
}

test("the recognition network agrees with ONNX Runtime on rendered name tags", { skip }, async (t) => {
  const outFolder = mkdtempSync(join(tmpdir(), "tolvo-recognition-oracle-"));
  t.after(() => rmSync(outFolder, { recursive: true, force: true }));
  const boxes = runDump(outFolder);
  assert.ok(boxes.length > 0, "no text box was found in the rendered captures");

  const session = await ort.InferenceSession.create(join(modelsFolder, "ppocr-recognition.onnx"));
  const charset = readCharset(join(modelsFolder, "ppocr-charset.txt"));
  const allowed = allowedClasses(charset);

  for (const [index, box] of boxes.entries()) {
    await t.test(`box ${index} of capture ${box.capture} (${box.text})`, async (boxTest) => {
      const input = readFloats(join(outFolder, box.input), box.inputShape);
      const ours = readFloats(join(outFolder, box.output), box.outputShape);
      const results = await session.run({ [session.inputNames[0]]: new ort.Tensor("float32", input, box.inputShape) });
      const theirs = results[session.outputNames[0]];

      assert.deepEqual(theirs.dims.map(Number), box.outputShape, "output shapes differ");
      const [, steps, classes] = box.outputShape;
      assert.equal(classes, charset.length, "the output's classes do not match the character list");
      const { firstOff, largest } = compareScores(ours, theirs.data);
      assert.equal(firstOff, -1, `scores differ at step ${Math.floor(firstOff / classes)}, class ` +
        `${firstOff % classes}: ours ${ours[firstOff]}, ONNX Runtime ${theirs.data[firstOff]}`);
      boxTest.diagnostic(`largest score difference ${largest}`);
      const theirText = decodeGreedy(theirs.data, steps, classes, charset, allowed);
      assert.equal(theirText, box.text, "ONNX Runtime's output decodes to another text than ours");
    });
  }
});
