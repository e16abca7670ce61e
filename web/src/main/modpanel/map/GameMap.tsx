// The game world as a picture: the season's image, the zones and the markers.
import { memo, useState, type KeyboardEvent } from "react";
import { cachedImageUrl } from "../../../shared/imageCache";
import type { MapData } from "../../../api/records";
import { classNames } from "../../../shared/classNames";
import { WORLD_SIZE, type Frame, type Point } from "./geometry";
import { MapBoundary } from "./MapBoundary";
import { mapView, markerRadius, resizedImageUrl, seasonImage, type MapView } from "./mapView";

export interface MapMarker {
  id: string;
  label: string;
  point: Point;
  color: string;
  focused?: boolean;
}

export interface GameMapProps {
  map: MapData;
  label: string;
  focus?: Point | null;
  frame?: Frame | null;
  markers?: readonly MapMarker[];
  onMarker?: (id: string) => void;
  className?: string;
}

// Bad map data never takes the window down: the map alone gives way.
export function GameMap(props: GameMapProps) {
  return (
    <MapBoundary resetKey={props.map} label={props.label}>
      <MapPicture {...props} />
    </MapBoundary>
  );
}

function MapImage({ url }: { url: string }) {
  // Through the site's endpoint first; on failure the image's own address, for as long as it stays.
  const [failed, setFailed] = useState<string | null>(null);
  const href = failed === url ? url : (cachedImageUrl(resizedImageUrl(url)) ?? url);
  return <image href={href} x={0} y={0} width={WORLD_SIZE} height={WORLD_SIZE} onError={() => setFailed(url)} />;
}

const outlineText = (points: readonly Point[]) => points.map(([x, y]) => `${x},${y}`).join(" ");

function Marker({ marker, view, onMarker }: { marker: MapMarker; view: MapView; onMarker?: (id: string) => void }) {
  const circle = (
    <circle
      cx={marker.point[0]}
      cy={marker.point[1]}
      r={markerRadius(view, marker.focused ?? false)}
      fill={marker.color}
      stroke={marker.focused ? "#ffffff" : "#0a0a0a"}
      strokeWidth={2}
      vectorEffect="non-scaling-stroke"
    >
      <title>{marker.label}</title>
    </circle>
  );
  if (!onMarker) return circle;
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Enter" && event.key !== " ") return;
    event.preventDefault();
    onMarker(marker.id);
  };
  return (
    <g role="button" tabIndex={0} aria-label={marker.label} className="tolvo-map-marker" onClick={() => onMarker(marker.id)} onKeyDown={onKeyDown}>
      {circle}
    </g>
  );
}

const MapPicture = memo(function MapPicture({ map, label, focus = null, frame = null, markers = [], onMarker, className }: GameMapProps) {
  const view = mapView(frame, focus);
  const image = seasonImage(map);
  const { x, y, width, height } = view.box;
  return (
    <div className={classNames("tolvo-map", className)} role={onMarker ? "group" : "img"} aria-label={label}>
      <svg viewBox={`${x} ${y} ${width} ${height}`} preserveAspectRatio={`xMidYMid ${view.fit}`} className="tolvo-map-svg">
        {image && <MapImage url={image} />}
        {map.zones.map((zone) => (
          <polygon
            key={zone.id}
            points={outlineText(zone.points)}
            fill={zone.color}
            fillOpacity={0.22}
            stroke={zone.color}
            strokeWidth={2}
            vectorEffect="non-scaling-stroke"
          >
            <title>{zone.name}</title>
          </polygon>
        ))}
        {markers.map((marker) => (
          <Marker key={marker.id} marker={marker} view={view} onMarker={onMarker} />
        ))}
      </svg>
    </div>
  );
});
