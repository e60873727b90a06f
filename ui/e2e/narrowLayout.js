/*
 * Measurements of the page's layout in a small window, shared by the browser tests
 * (e2e/narrowWindow.test.mjs) and the whole-application test (tests/app/checks_page.py), which
 * run this text as the body of a function and call one of the functions below. Each returns plain
 * data (boxes in CSS pixels of the window); the callers hold the expectations.
 */
const narrowLayout = (() => {
  const box = (el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  };

  /** The union of the boxes of an element's non-blank text, without its icons. */
  function textBox(el) {
    const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    const range = document.createRange();
    let union = null;
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.textContent.trim()) continue;
      range.selectNodeContents(node);
      const r = range.getBoundingClientRect();
      union = union
        ? { left: Math.min(union.left, r.left), top: Math.min(union.top, r.top), right: Math.max(union.right, r.right), bottom: Math.max(union.bottom, r.bottom) }
        : { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    }
    return union;
  }

  const bracketBox = () => document.querySelector('[data-testid="bracket-rounds"]');

  return {
    /** Every shown button of the content area with an icon and a text. */
    iconButtons() {
      return [...document.querySelectorAll('[data-testid="content"] button')]
        .filter((b) => b.querySelector('svg') && b.textContent.trim() && b.getClientRects().length > 0)
        .map((b) => ({ label: b.textContent.trim(), button: box(b), icons: [...b.querySelectorAll('svg')].map(box), text: textBox(b) }));
    },

    /** The bracket's scrolling box, whether the content area itself scrolls, and each round's column. */
    bracket() {
      const rounds = bracketBox();
      const content = document.querySelector('[data-testid="content"]');
      return {
        window: { width: window.innerWidth, height: window.innerHeight },
        box: box(rounds),
        scrollWidth: rounds.scrollWidth,
        clientWidth: rounds.clientWidth,
        contentScrolls: content.scrollHeight > content.clientHeight,
        rounds: [...rounds.querySelectorAll('[data-stage]')].map((c) => ({ stage: c.dataset.stage, box: box(c), head: box(c.firstElementChild) })),
      };
    },

    /** Scrolls the bracket to its right end, as its scroll bar would, and measures it again. */
    bracketAtEnd() {
      const rounds = bracketBox();
      rounds.scrollLeft = rounds.scrollWidth;
      return this.bracket();
    },

    /** The predictions page's record card, the two parts of its header and the header's icon. */
    recordHead() {
      const head = document.querySelector('[data-testid="record-head"]');
      const [title, virtualTitle] = head.children;
      return {
        card: box(document.querySelector('[data-testid="record-card"]')),
        title: box(title),
        titleText: textBox(title),
        icon: box(title.querySelector('svg')),
        virtualTitle: box(virtualTitle),
      };
    },

    /** Every match card's place line: its text, its hover title and whether it is cut short. */
    places() {
      return [...document.querySelectorAll('[data-testid="match-place"]')].map((el) => ({
        text: el.textContent,
        title: el.getAttribute('title'),
        cut: el.scrollWidth > el.clientWidth,
        ellipsis: getComputedStyle(el).textOverflow === 'ellipsis',
      }));
    },
  };
})();
