// Root font size follows the window width, never below 12 px.
export const rootFontSize = (width) => Math.max(12, (16 * width) / 1920)
