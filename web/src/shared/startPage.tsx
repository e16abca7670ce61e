// The start sequence every page runs before it renders.
import type { ReactNode } from "react";
import type { Root } from "react-dom/client";
import { warmImageCache } from "./imageCache";
import { installErrorReporting, type PageName } from "./errorReporting";
import { mountPage } from "./mountPage";
import { installPageGuards } from "./pageGuards";

// `ready` is what the page waits for before its first render (the session, for pages that use it).
export async function startPage(name: PageName, page: () => ReactNode, ready?: Promise<unknown>): Promise<Root> {
  const container = document.getElementById("root");
  if (container === null) throw new Error("missing #root");
  document.documentElement.classList.add("dark");
  installErrorReporting(name);
  installPageGuards();
  void warmImageCache();
  if (ready) await ready;
  return mountPage(page());
}
