// A throwaway certificate authority and one server certificate for every host the fake serves, made with the
// openssl tool at start. The private keys never leave memory once read; only the CA certificate is written
// where the caller asked, so clients can trust it.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";

export interface ServerCredentials {
  caPem: string;
  certPem: string;
  keyPem: string;
}

const VALID_DAYS = "7";

function openssl(args: string[], cwd: string): void {
  try {
    execFileSync("openssl", args, { cwd, stdio: ["ignore", "ignore", "pipe"] });
  } catch (error) {
    const stderr = (error as { stderr?: Buffer }).stderr?.toString().trim();
    throw new Error(`openssl ${args[0]} failed: ${stderr || (error as Error).message}`);
  }
}

export function makeServerCredentials(hostNames: readonly string[]): ServerCredentials {
  const work = mkdtempSync(join(tmpdir(), "tolvo-fake-ca-"));
  try {
    const names = [...new Set([...hostNames, "localhost"])];
    const subjectAltName = [...names.map((name) => `DNS:${name}`), "IP:127.0.0.1"].join(",");
    openssl(
      [
        "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
        "-keyout", "ca.key", "-out", "ca.pem", "-days", VALID_DAYS, "-subj", "/CN=Tolvo fake test CA",
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign",
        "-addext", "subjectKeyIdentifier=hash",
      ],
      work,
    );
    openssl(
      [
        "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
        "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=Tolvo fake service",
      ],
      work,
    );
    writeFileSync(
      join(work, "server.ext"),
      [
        "basicConstraints=critical,CA:FALSE",
        "keyUsage=critical,digitalSignature",
        "extendedKeyUsage=serverAuth",
        "subjectKeyIdentifier=hash",
        "authorityKeyIdentifier=keyid,issuer",
        `subjectAltName=${subjectAltName}`,
        "",
      ].join("\n"),
    );
    openssl(
      [
        "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-set_serial",
        `0x${Date.now().toString(16)}${process.pid.toString(16)}`, "-days", VALID_DAYS, "-sha256",
        "-extfile", "server.ext", "-out", "server.pem",
      ],
      work,
    );
    const read = (name: string) => readFileSync(join(work, name), "utf8");
    return { caPem: read("ca.pem"), certPem: read("server.pem"), keyPem: read("server.key") };
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

export function writeCaCertificate(path: string, caPem: string): void {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, caPem);
}
