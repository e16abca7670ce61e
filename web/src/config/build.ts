import type { BuildSettings } from "./buildSettingsSchema";

export type { BuildSettings };

export const buildSettings: BuildSettings = Object.freeze({ ...__BUILD_SETTINGS__ });

export const {
  productName,
  version,
  identifier,
  packageName,
  apiOrigin,
  webOrigin,
  webDomain,
  discordCdnOrigin,
  gameApiOrigin,
  robloxUsersOrigin,
  robloxThumbnailsOrigin,
  robloxMirrorUsersOrigin,
  robloxMirrorThumbnailsOrigin,
  updateEndpoint,
  updatePublicKey,
  isolationSchemaUuid,
  isolationKeyUuid,
  discordApplicationId,
  joinLinkHost,
  devServerPort,
} = buildSettings;
