// The one error type of every service call.

export interface ErrorBody {
  error: string;
  detail: string;
  code: string;
  issues: unknown[] | null;
  requestId: string | null;
  timestamp: string;
}

export class ApiError extends Error {
  constructor(
    readonly status: number,
    readonly body: ErrorBody,
  ) {
    super(body.detail);
    this.name = "ApiError";
  }

  get code(): string {
    return this.body.code;
  }
}

export const isApiError = (value: unknown): value is ApiError => value instanceof ApiError;

export function syntheticApiError(status: number, error: string, detail: string, code: string): ApiError {
  return new ApiError(status, { error, detail, code, issues: null, requestId: null, timestamp: new Date().toISOString() });
}

export const networkError = () => syntheticApiError(0, "Network Error", "Tolvo could not be reached", "NETWORK_ERROR");

export const unexpectedResponse = (status: number, statusText: string) =>
  syntheticApiError(status, statusText, "Unexpected response from Tolvo", "UNEXPECTED_RESPONSE");

export const streamClosed = () => syntheticApiError(0, "Stream Closed", "The live feed closed", "STREAM_CLOSED");

// The service's own error replies are taken whole.
export function isErrorBody(value: unknown): value is ErrorBody {
  return typeof value === "object" && value !== null && !Array.isArray(value) && "code" in value && "detail" in value;
}
