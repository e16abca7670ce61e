// The fake server of the mod panel's page tests: players on the map, a zone, types and a record.
import type { RunningFake } from "../../../tests/fakes/src/index.ts";
import { SERVER_ID, TOKEN, USER } from "./fakeWorld";

export const MAP = {
  images: { fall: { postals: "https://tolvodunmo.app/maps/fall-postals.png", blank: "https://tolvodunmo.app/maps/fall.png" } },
  season: "fall",
  postals: true,
  zones: [{ id: "aop", name: "River City", kind: "aop", color: "#22c55e", points: [[500, 500], [3000, 500], [3000, 3000], [500, 3000]] }],
};

export function seedPanel(fake: RunningFake): void {
  fake.service.setState({
    users: [{ ...USER, roblox: null }],
    sessions: [{ token: TOKEN, userId: USER.id, expiresAt: 4_000_000_000 }],
    servers: [
      {
        id: SERVER_ID,
        name: "Main",
        icon: null,
        staff: { [USER.id]: "admin" },
        map: MAP,
        erlc: {
          status: { name: "River City RP", joinKey: "rcrp" },
          players: [
            { id: 501, username: "AnaPlays", team: "Police", callsign: "1A-12", permission: "Normal", staff: false, location: { x: 1200, z: 900, postal: "204", street: "Main St" } },
            { id: 502, username: "BoDrives", team: "Civilian", callsign: null, permission: "Server Moderator", staff: true, location: { x: 3400, z: 1500 } },
          ],
          queue: [{}, {}],
          killLogs: [{ at: Math.floor(Date.now() / 1000) - 120, killer: { id: 501, username: "AnaPlays" }, killed: { id: 502, username: "BoDrives" } }],
        },
        punishments: [
          {
            id: "p1", username: "BoDrives", robloxId: "502", type: "Warning", reason: "Reckless driving", moderatorId: USER.id, moderator: "Ana",
            issuedAt: Math.floor(Date.now() / 1000) - 3600, expiresAt: null, active: true, temporary: false, liftedEarly: false,
          },
        ],
      },
    ],
    stream: { heartbeatMs: 0, heartbeatOnConnect: true },
  });
}
