// The reader's character list and greedy CTC decoding, written apart from the C++ reader so that the two
// can be compared.
import { readFileSync } from "node:fs";

// Index 0 is the blank, then the list's lines, then " ". Lines end at "\n" (one "\r" before it is dropped);
// an empty piece after the last "\n" is no line.
export function readCharset(path) {
  const lines = readFileSync(path, "utf8").split("\n");
  if (lines.at(-1) === "") lines.pop();
  return ["", ...lines.map((line) => line.replace(/\r$/, "")), " "];
}

// The blank and the entries that are one ASCII letter, digit, "_" or "@".
export function allowedClasses(charset) {
  return charset.map((entry, k) => k === 0 || /^[A-Za-z0-9_@]$/.test(entry));
}

// Per step the best allowed class, the first on a tie; a class is emitted when it differs from the previous
// step's and is not the blank.
export function decodeGreedy(scores, steps, classes, charset, allowed) {
  let text = "";
  let previous = -1;
  for (let t = 0; t < steps; t++) {
    let best = 0;
    let bestScore = -Infinity;
    for (let k = 0; k < Math.min(classes, allowed.length); k++) {
      const score = scores[t * classes + k];
      if (allowed[k] && score > bestScore) {
        best = k;
        bestScore = score;
      }
    }
    if (best !== previous && best !== 0) text += charset[best];
    previous = best;
  }
  return text;
}
