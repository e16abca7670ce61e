// Opens an https address in the system browser through the shell's opener plugin.
import { invoke } from "@shell";

export const openUrl = (url: string): Promise<void> => invoke<void>("plugin:opener|open_url", { url });
