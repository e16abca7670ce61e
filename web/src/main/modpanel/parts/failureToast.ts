// The error toast of a failed request: its title, and the service's own detail when there is one.
import { isApiError } from "../../../api/apiError";
import type { Toast } from "../../toasts/ToastProvider";

export const serviceDetail = (error: unknown): string | undefined => (isApiError(error) ? error.body.detail : undefined);

export function failureToast(title: string, error: unknown): Toast {
  const body = serviceDetail(error);
  return body === undefined ? { kind: "error", title } : { kind: "error", title, body };
}
