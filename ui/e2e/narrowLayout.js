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

  /** The innermost element of a table cell that holds the team's name (the cell holds a flag too). */
  const nameIn = (cell) =>
    [...cell.querySelectorAll('*')].reverse().find((el) => [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim()));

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

    /**
     * What goes wrong in a window too small for its texts, over the whole window (header,
     * sidebar and the page, scrolled through from top to bottom):
     * - sideways: every box other than the bracket that scrolls sideways, with its widths;
     * - outside: texts that run past the window's right edge;
     * - broken: short texts (a name, a time, a label: the whole text of their block, at most
     *   32 characters, outside the AI's markdown answers) laid out on more than one line;
     * - untitled: texts cut short with an ellipsis whose full text is not their hover title;
     * - overlaps: pairs of texts whose shown parts overlap (by more than a third of the smaller
     *   one's height, which leaves out the glyph boxes of big scores that reach a little past
     *   their line).
     */
    faults() {
      const describe = (el) =>
        `${el.tagName.toLowerCase()}${el.dataset.testid ? `[${el.dataset.testid}]` : ''}.${[...el.classList].slice(0, 3).join('.')}`;
      const faults = { sideways: [], outside: [], broken: [], untitled: [], overlaps: [] };
      for (const el of document.querySelectorAll('body *')) {
        const style = getComputedStyle(el);
        if (['auto', 'scroll'].includes(style.overflowX) && el.scrollWidth > el.clientWidth && el.dataset.testid !== 'bracket-rounds') {
          faults.sideways.push(`${describe(el)} ${el.scrollWidth} > ${el.clientWidth}`);
        }
        if (style.textOverflow === 'ellipsis' && el.scrollWidth > el.clientWidth && el.getClientRects().length > 0) {
          const full = el.textContent.trim();
          const title = el.closest('[title]')?.getAttribute('title') ?? null;
          if (title?.trim() !== full) faults.untitled.push(`"${full}" titled ${JSON.stringify(title)} in ${describe(el)}`);
        }
      }

      const content = document.querySelector('[data-testid="content"]');
      const blockOf = (el) => {
        let at = el;
        while (at.parentElement && ['inline', 'contents'].includes(getComputedStyle(at).display)) at = at.parentElement;
        return at;
      };
      // The part of the window an element is shown in: the window cut by every box around it that clips.
      const shownIn = (el) => {
        let clip = { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight };
        for (let at = el; at && at !== document.body; at = at.parentElement) {
          const style = getComputedStyle(at);
          if (style.overflowX !== 'visible' || style.overflowY !== 'visible') {
            const b = at.getBoundingClientRect();
            clip = { left: Math.max(clip.left, b.left), top: Math.max(clip.top, b.top), right: Math.min(clip.right, b.right), bottom: Math.min(clip.bottom, b.bottom) };
          }
        }
        return clip;
      };
      const texts = [];
      const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const text = node.textContent.trim();
        const el = node.parentElement;
        if (!text || el.getClientRects().length === 0 || getComputedStyle(el).visibility === 'hidden') continue;
        texts.push({ node, text, el });
      }
      const range = document.createRange();
      const linesOf = (node) => {
        range.selectNodeContents(node);
        return [...range.getClientRects()].filter((r) => r.width > 0);
      };
      for (const { node, text, el } of texts) {
        const lines = linesOf(node);
        if (lines.some((r) => r.right > window.innerWidth + 0.5 && shownIn(el).right > window.innerWidth)) {
          faults.outside.push(`"${text}" in ${describe(el)}`);
        }
        const tops = new Set(lines.map((r) => Math.round(r.top)));
        if (tops.size > 1 && text.length <= 32 && !el.closest('.md-body') && blockOf(el).textContent.trim() === text) {
          faults.broken.push(`"${text}" on ${tops.size} lines in ${describe(el)}`);
        }
      }

      // Overlaps are judged on what is shown, so the content area is scrolled through a screen at a time.
      const seen = new Set();
      const scrolledTo = content.scrollTop;
      for (let top = 0; ; top += content.clientHeight) {
        content.scrollTop = top;
        const boxes = [];
        for (const { node, text, el } of texts) {
          const clip = shownIn(el);
          for (const r of linesOf(node)) {
            const b = { left: Math.max(r.left, clip.left), top: Math.max(r.top, clip.top), right: Math.min(r.right, clip.right), bottom: Math.min(r.bottom, clip.bottom) };
            if (b.right - b.left > 1 && b.bottom - b.top > 1) boxes.push({ node, text, b, height: r.height });
          }
        }
        for (let i = 0; i < boxes.length; i += 1) {
          for (let j = i + 1; j < boxes.length; j += 1) {
            const [p, q] = [boxes[i], boxes[j]];
            if (p.node === q.node) continue;
            const wide = Math.min(p.b.right, q.b.right) - Math.max(p.b.left, q.b.left);
            const high = Math.min(p.b.bottom, q.b.bottom) - Math.max(p.b.top, q.b.top);
            const pair = `"${p.text}" and "${q.text}"`;
            if (wide > 1 && high > Math.min(p.height, q.height) / 3 && !seen.has(pair)) {
              seen.add(pair);
              faults.overlaps.push(pair);
            }
          }
        }
        if (top + content.clientHeight >= content.scrollHeight) break;
      }
      content.scrollTop = scrolledTo;
      return faults;
    },

    /** The schedule table: its box's widths, each header cell's lines and each row's height, cell lines and team names. */
    scheduleTable() {
      const table = document.querySelector('[data-testid="schedule-table"]');
      const range = document.createRange();
      // Each non-blank text of a cell with the number of lines it takes.
      const lines = (cell) => {
        const out = [];
        const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          if (!node.textContent.trim()) continue;
          range.selectNodeContents(node);
          out.push({ text: node.textContent.trim(), lines: new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size });
        }
        return out;
      };
      const name = (el) => ({
        text: el.textContent.trim(),
        title: el.getAttribute('title'),
        cut: el.scrollWidth > el.clientWidth,
        ellipsis: getComputedStyle(el).textOverflow === 'ellipsis',
      });
      const scroller = table.parentElement;
      return {
        box: { scrollWidth: scroller.scrollWidth, clientWidth: scroller.clientWidth },
        head: [...table.querySelectorAll('th')].map((th) => ({ text: th.textContent, lines: lines(th)[0].lines })),
        rows: [...table.tBodies[0].rows].map((row) => ({
          height: row.getBoundingClientRect().height,
          time: lines(row.cells[0]),
          score: lines(row.cells[3]),
          home: name(nameIn(row.cells[2])),
          away: name(nameIn(row.cells[4])),
        })),
      };
    },

    /** Every group table: its sideways scroll, its columns' widths, and per row the team name and the figures' text boxes. */
    groupTables() {
      const range = document.createRange();
      const textBox = (el) => {
        range.selectNodeContents(el);
        return box(range);
      };
      return [...document.querySelectorAll('section[id^="group-"]')].map((section) => {
        const table = section.querySelector('table');
        return {
          group: section.id.slice('group-'.length),
          scrollWidth: table.parentElement.scrollWidth,
          clientWidth: table.parentElement.clientWidth,
          columns: [...table.querySelectorAll('th')].map((th) => th.getBoundingClientRect().width),
          rows: [...table.tBodies[0].rows].map((row) => {
            const name = nameIn(row.cells[1]);
            return {
              name: {
                text: name.textContent.trim(),
                title: name.getAttribute('title'),
                cut: name.scrollWidth > name.clientWidth,
                ellipsis: getComputedStyle(name).textOverflow === 'ellipsis',
                // What is shown of the name: its box, which cuts it.
                box: box(name),
              },
              figures: [...row.cells].slice(2).map(textBox),
            };
          }),
        };
      });
    },
  };
})();
