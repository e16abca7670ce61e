// A running time that redraws only its own box on each tick. WebKit, painting in software, otherwise lays
// out the panel around the changed text and repaints much of it every second. The box takes the width of
// the text with every digit written as 0, which in tabular figures is the text's own width, so it changes
// only when the time gains a digit.
export function RunningTime({ text }: { text: string }) {
  return (
    <span className="tolvo-running-time" data-size={text.replace(/\d/g, "0")}>
      <span className="tolvo-running-time-text">{text}</span>
    </span>
  );
}
