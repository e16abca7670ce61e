// The user's custom alert rules: how they match, how they read, and what the add row of the editor offers.
import type { AlertKind, CustomAlert } from "../../shared/nativeRecords";

/** The back end keeps this many characters of an alert's value. */
export const STORED_VALUE_MAX = 40;

export const USERNAME_HINT = "Roblox usernames are 3 to 20 letters, numbers or underscores.";
export const DUPLICATE_HINT = "You already have that alert.";

// The white space the back end strips from a value before it stores it.
const SURROUNDING_SPACE = /^[\t-\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+|[\t-\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+$/g;

export const trimValue = (text: string): string => text.replace(SURROUNDING_SPACE, "");

/**
 * A value as the back end stores it: trimmed, then cut to its first 40 characters. Matching compares the
 * stored forms, so a rule on a type name longer than 40 characters still fires for that type.
 */
export const storedValue = (text: string): string => Array.from(trimValue(text)).slice(0, STORED_VALUE_MAX).join("");

// A cut can leave white space at the end, which the comparison of trimmed texts ignores.
const comparable = (text: string): string => trimValue(storedValue(text)).toLowerCase();

export const isAlertUsername = (text: string): boolean => /^[A-Za-z0-9_]{3,20}$/.test(text);

const appliesTo = (alert: CustomAlert, kind: AlertKind, serverId: string): boolean =>
  alert.enabled && alert.kind === kind && (alert.guildId === "" || alert.guildId === serverId);

export function customAlertMatches(alerts: readonly CustomAlert[], kind: AlertKind, subject: string, serverId: string): boolean {
  const wanted = comparable(subject);
  return alerts.some((alert) => appliesTo(alert, kind, serverId) && comparable(alert.value) === wanted);
}

export function anyCustomAlert(alerts: readonly CustomAlert[], kind: AlertKind, serverId: string): boolean {
  return alerts.some((alert) => appliesTo(alert, kind, serverId));
}

export function alertDescription(alert: Pick<CustomAlert, "kind" | "value" | "server">): string {
  const server = alert.server === "" ? "any server" : alert.server;
  return alert.kind === "join" ? `${alert.value} joins ${server}` : `A ${alert.value} is logged in ${server}`;
}

export interface AddRowInput {
  kind: AlertKind;
  username: string;
  chosenType: string;
  typeNames: readonly string[];
  serverId: string | null;
  alerts: readonly CustomAlert[];
}

export interface AddRow {
  value: string;
  hint: string | null;
  canAdd: boolean;
}

export function addRow({ kind, username, chosenType, typeNames, serverId, alerts }: AddRowInput): AddRow {
  const trimmedName = trimValue(username);
  const value = kind === "join" ? trimmedName : typeNames.includes(chosenType) ? chosenType : (typeNames[0] ?? "");
  const nameValid = isAlertUsername(trimmedName);
  const owner = serverId ?? "";
  let hint: string | null = null;
  if (kind === "join" && username !== "" && !nameValid) hint = USERNAME_HINT;
  else if (value !== "" && alerts.some((alert) => alert.kind === kind && alert.guildId === owner && comparable(alert.value) === comparable(value))) {
    hint = DUPLICATE_HINT;
  }
  const canAdd = serverId !== null && value !== "" && hint === null && (kind === "punishment" || nameValid);
  return { value, hint, canAdd };
}

export function newAlertId(now: number = Date.now(), random: () => number = Math.random): string {
  return `al_${now.toString(36)}${Math.floor(random() * 36 ** 4).toString(36)}`;
}
