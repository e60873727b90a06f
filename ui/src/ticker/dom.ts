/** An element with its class list and children (texts become text nodes). */
export function el<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  className: string,
  ...children: (Node | string)[]
): HTMLElementTagNameMap[K] {
  const element = document.createElement(tag);
  element.className = className;
  element.append(...children);
  return element;
}

export const textNode = () => document.createTextNode('');

/** Rewrites a text node only when its text differs, so an unchanged tick touches nothing. */
export function setText(node: Text, value: string): void {
  if (node.data !== value) node.data = value;
}

const SVG = 'http://www.w3.org/2000/svg';

/** The close icon: a stroked "x" on a 24-unit grid, drawn at `size` pixels in `color`. */
export function xIcon(size: number, color: string): SVGSVGElement {
  const svg = document.createElementNS(SVG, 'svg');
  const attributes = {
    width: size,
    height: size,
    viewBox: '0 0 24 24',
    fill: 'none',
    stroke: color,
    'stroke-width': 2,
    'stroke-linecap': 'round',
    'stroke-linejoin': 'round',
    'aria-hidden': 'true',
  };
  for (const [name, value] of Object.entries(attributes)) svg.setAttribute(name, String(value));
  for (const d of ['M18 6 6 18', 'm6 6 12 12']) {
    const path = document.createElementNS(SVG, 'path');
    path.setAttribute('d', d);
    svg.append(path);
  }
  return svg;
}
