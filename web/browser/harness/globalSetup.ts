import type { TestProject } from "vitest/node";
import { buildPages } from "./buildPages";

declare module "vitest" {
  export interface ProvidedContext {
    pagesFolder: string;
  }
}

export default async function setup(project: TestProject) {
  const pages = await buildPages();
  project.provide("pagesFolder", pages.folder);
  return () => pages.remove();
}
