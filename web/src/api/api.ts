// The page's one service client; its requests carry the token of the current session.
import { apiOrigin } from "../config/build";
import { ApiClient } from "./client";
import { currentSession } from "./sessionStore";
import { ApiTransport } from "./transport";

export const API_BASE_URL = apiOrigin.replace(/\/+$/, "");

export const api = new ApiClient(new ApiTransport(API_BASE_URL, () => currentSession()?.session ?? null));
