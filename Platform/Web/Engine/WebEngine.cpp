// The engine module: Qt WebEngine's view and page behind the web layer's engine interface. Only
// this module links the engine; the layer opens it when the first web view is made.

#include "Web/Engine.h"
#include "Win/QtString.h"
#include "Win/Gui/Internal.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QPointer>
#include <QtGui/QContextMenuEvent>
#include <QtWebChannel/QWebChannel>
#include <QtWebEngineCore/QWebEngineHistory>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWebEngineCore/QWebEngineScriptCollection>
#include <QtWebEngineCore/QWebEngineLoadingInfo>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWebEngineCore/QWebEngineUrlRequestInterceptor>
#include <QtWebEngineCore/QWebEngineUrlRequestInfo>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

namespace
{

using Win::FromQString;
using Win::ToQString;

// The agent's world: page scripts run in the main world and reach neither the agent nor the
// channel.
constexpr quint32 kAgentWorld = QWebEngineScript::ApplicationWorld;

// The agent: reports the scroll and client sizes of the body and of the document element, and
// the page's extent as the inspector's frame is kept in it, after load, scroll and resize, at
// most once a frame (a hidden page runs no animation frames, so a timer paces it), and at once
// when the layer asks (reportNow).
const char* const kAgentScript = R"JS(
(function () {
  if (window.__qmAgent) return;
  var send = null, pending = false;
  function sizes(e) {
    return e ? [e.scrollTop, e.scrollLeft, e.scrollWidth, e.scrollHeight, e.clientHeight, e.clientWidth]
             : [0, 0, 0, 0, 0, 0];
  }
  function report() {
    pending = false;
    var extent = window.__qmDom ? window.__qmDom.extent() : [0, 0, 0, 0];
    if (send) send('scroll', JSON.stringify({ body: sizes(document.body), root: sizes(document.documentElement), extent: extent }));
  }
  function schedule() {
    if (pending) return;
    pending = true;
    setTimeout(report, 16);
  }
  // Replacing the document (document.open) drops every listener of the window and the
  // document: the DOM commands' write binds them again.
  function bind() {
    window.addEventListener('load', schedule);
    window.addEventListener('scroll', schedule, true);
    window.addEventListener('resize', schedule);
    document.addEventListener('DOMContentLoaded', schedule);
  }
  window.__qmAgent = { report: schedule, reportNow: report, sizes: sizes, rebind: bind };
  new QWebChannel(qt.webChannelTransport, function (channel) {
    var agent = channel.objects.qmAgent;
    send = function (kind, data) { agent.report(kind, data); };
    if (window.__qmDom) window.__qmDom.connect(send);
    schedule();
  });
  bind();
})();
)JS";

// The agent's DOM commands, run by the page bridge (Web/PageBridge.h). A batch is a list of
// commands [name, arguments...]; exec runs them in order and answers JSON text with the number
// run, the value of the last command (and, given the index of a first read, the values of the
// commands from there on, in order) and the first error. Elements, nodes, style sheets and rules
// are integer handles: handles the layer allocates are positive and announced in the batch that
// creates the element, the agent's own are negative. A handle the table does not know (an older
// document's) names nothing, and commands on nothing do nothing.
const char* const kDomScript = R"JS(
(function () {
  if (window.__qmDom) return;
  var byHandle = new Map(), ids = new WeakMap(), nextOwn = -1, send = null, listening = {};
  var listenedNodes = {}, wheelHeld = new WeakSet(), refused = [];
  function node(h) { return h ? (byHandle.get(h) || null) : null; }
  function bind(h, n) { ids.set(n, h); byHandle.set(h, n); return h; }
  function handle(n) {
    if (!n) return 0;
    var h = ids.get(n);
    return h === undefined ? bind(nextOwn--, n) : h;
  }
  function handles(list) { var out = []; for (var i = 0; i < list.length; ++i) out.push(handle(list[i])); return out; }
  function all() { return document.getElementsByTagName('*'); }
  // The style sheets the page links come when they have loaded: a LINK that has neither loaded
  // nor failed is pending. A wait for them (settle) is told when the last one is done.
  var settled = new WeakSet(), settleSerial = 0, settleRecords = null;
  // The engine lays a page out before the sheets its script-made LINKs load (it waits only for
  // those its markup links), and again once they have come: a page built command by command was
  // laid out twice, about 60 ms each on a large page. A held document shows nothing (its root is
  // not rendered, through a sheet of the agent's own, which the page's sheets do not list) until
  // its linked sheets are done, a read that needs its layout comes, or the time given is up.
  var held = null, heldTimer = 0;
  // Asked by whenShown: the report "shown" goes once the document is not held and a frame has
  // been made after that (a callback of the frame's start posts it; it runs after the frame's
  // layout and paint).
  var shownAsked = false;
  function reportShownAfterFrame() {
    requestAnimationFrame(function () {
      setTimeout(function () {
        if (!shownAsked || held) return;
        shownAsked = false;
        if (send) send('shown', '{}');
      }, 0);
    });
  }
  function release() {
    if (!held) return;
    var list = [], adopted = document.adoptedStyleSheets;
    for (var i = 0; i < adopted.length; ++i) if (adopted[i] !== held) list.push(adopted[i]);
    document.adoptedStyleSheets = list;
    held = null;
    clearTimeout(heldTimer);
    if (shownAsked) reportShownAfterFrame();
  }
  function pendingLinks() {
    var n = 0, links = document.getElementsByTagName('link');
    for (var i = 0; i < links.length; ++i) {
      var l = links[i], rel = ' ' + (l.rel || '').toLowerCase() + ' ';
      if (rel.indexOf(' stylesheet ') >= 0 && rel.indexOf(' alternate ') < 0 && l.href && !l.disabled && !settled.has(l))
        ++n;
    }
    return n;
  }
  // The report of a wait whose last sheet is done, with the rule edits that waited for the
  // sheets put back (in the same task as the load: no frame shows the sheet without them).
  function reportSettled() {
    var out = { serial: settleSerial };
    if (settleRecords) out.reapplied = reapply(settleRecords);
    settleSerial = 0; settleRecords = null;
    send('sheets', JSON.stringify(out));
  }
  // The addresses of the style sheets the page links, as the engine resolved them.
  function linkedSheets() {
    var out = [], links = document.getElementsByTagName('link');
    for (var i = 0; i < links.length; ++i) {
      var rel = ' ' + (links[i].rel || '').toLowerCase() + ' ';
      if (rel.indexOf(' stylesheet ') >= 0 && links[i].href) out.push(links[i].href);
    }
    return out;
  }
  function onLinkDone(ev) {
    if (!ev.target || ev.target.tagName !== 'LINK') return;
    settled.add(ev.target);
    if (!pendingLinks()) release();
    if (settleSerial && !pendingLinks() && send) reportSettled();
  }
  // Recorded rule edits, a list of [href, selector, style text]: the first sheet of that address
  // (a sheet without one has ""), its first rule of that selector (a rule without one reads
  // "*") gets the text (a list in braces loses them). Whether each was applied.
  function reapply(records) {
    var sheets = document.styleSheets, done = [];
    for (var i = 0; i < records.length; ++i) {
      var r = records[i], sheet = null, rule = null;
      for (var s = 0; s < sheets.length && !sheet; ++s) if ((sheets[s].href || '') === r[0]) sheet = sheets[s];
      var rules = null;
      try { rules = sheet ? sheet.cssRules : null; } catch (e) {}
      for (var k = 0; rules && k < rules.length && !rule; ++k) if ((rules[k].selectorText || '*') === r[1]) rule = rules[k];
      if (rule && rule.style) {
        var t = r[2];
        if (t.length > 2 && t.charAt(0) === '{') t = t.substring(1, t.length - 1);
        rule.style.cssText = t;
      }
      done.push(!!(rule && rule.style));
    }
    return done;
  }
  // Whether the document has had its load: a written document may have it inside the write,
  // before the layer listens for it.
  var loaded = false;
  function watchDocument() {
    loaded = false;
    document.addEventListener('load', onLinkDone, true);
    document.addEventListener('error', onLinkDone, true);
    window.addEventListener('load', function () { loaded = true; });
  }
  watchDocument();
  function unlisten() {
    for (var key in listening) {
      var l = listening[key];
      l.at.removeEventListener(l.type, l.fn, l.capture);
    }
    listening = {};
  }
  function target(h) { return h ? node(h) : document; }
  function adopt(p, c) {
    var a = target(p), b = node(c);
    if (!a || !b) return;
    try { a.appendChild(b); } catch (e) {
      refused.push(c);
      if (a.parentNode) try { a.parentNode.appendChild(b); } catch (e2) {}
    }
  }
  function plain(v) {
    if (v === null || v === undefined) return null;
    var t = typeof v;
    return (t === 'string' || t === 'number' || t === 'boolean') ? v : String(v);
  }
  // The tree for the XML converter: elements with their specified attributes, inline style and
  // children; text; comments left out.
  function tree(n) {
    if (n.nodeType === 3) return { t: 3, v: n.nodeValue };
    if (n.nodeType !== 1) return null;
    var a = [], c = [];
    for (var i = 0; i < n.attributes.length; ++i) if (n.attributes[i].specified)
      a.push([n.attributes[i].name, n.attributes[i].value]);
    for (var k = n.firstChild; k; k = k.nextSibling) { var x = tree(k); if (x) c.push(x); }
    var out = { t: 1, n: n.tagName, a: a, s: n.style ? n.style.cssText : '', c: c };
    // An element without child nodes gives its own text: its "text" attribute or its markup.
    if (!n.firstChild) { var tx = n.getAttribute('text'); out.x = typeof tx === 'string' ? tx : n.innerHTML; }
    return out;
  }
  // The page's scrollable extent as the inspector's frame is kept in it: the wider of the document
  // element's and the body's scroll widths less 4 pixels (0 for a width of 0), the taller height.
  function extent() {
    var r = document.documentElement, b = document.body;
    var rw = r ? r.scrollWidth : 0, bw = b ? b.scrollWidth : 0;
    return [0, 0, Math.max(rw ? rw - 4 : 0, bw ? bw - 4 : 0), Math.max(r ? r.scrollHeight : 0, b ? b.scrollHeight : 0)];
  }
  // Where the inspector's frame around an element goes, in page coordinates, and where the page
  // scrolls to show the element: the element's client rectangle e, the page's scroll position s,
  // its extent x and the view's client rectangle c ([left, top, right, bottom] each, whole
  // pixels). The frame lies 2 pixels outside the element (a page in the transitional document
  // type lays its boxes out a border's width smaller), a BODY's over the whole extent, kept
  // inside the extent and off its scroll bars (16 pixels of their side). [left, top, width,
  // height, scroll x, scroll y].
  function frameOf(e, s, x, c, loose, body) {
    var fx = s[0] + e[0], fy = s[1] + e[1], w = e[2] - e[0], h = e[3] - e[1];
    if (loose) { w -= 3; h -= 4; }
    var toX = fx, toY = fy - 4;
    fx -= 4; fy -= 2; w += 2; h += 2;
    var extentHeight = x[3] - x[1], clientHeight = c[3] - c[1];
    if (body) {
      if (h < extentHeight) h = extentHeight - 2;
      fx = 0; fy = 0;
    }
    fx = Math.max(fx, x[0]); fy = Math.max(fy, x[1]);
    var bottom = (c[2] - c[0]) < (x[2] - x[0]) ? x[3] - 16 : x[3];
    var right = clientHeight < extentHeight ? x[2] - 16 : x[2];
    if (bottom < h + fy) h = bottom - fy - 2;
    if (right < w + fx) w = right - fx - 2;
    if (body && h < clientHeight) h = clientHeight - 2;
    return [fx, fy, w, h, toX, toY];
  }
  var ops = {
    create: function (h, tag) { bind(h, document.createElement(tag)); },
    attr: function (h, name, value) { var e = node(h); if (e) e.setAttribute(name, value); },
    unattr: function (h, name) { var e = node(h); if (e) e.removeAttribute(name); },
    append: function (p, c) { var a = target(p), b = node(c); if (a && b) a.appendChild(b); },
    // An append that a refusing parent passes on to its own parent; the child is told in the
    // answer of the next "built".
    adopt: adopt,
    // create, the attributes (name and value pairs after the style), the inline style (unless
    // null) and adopt in one command; an attribute the element refuses leaves the others and
    // the adopt done, and is the command's error.
    make: function (h, tag, p, style) {
      var e = document.createElement(tag), error = null;
      bind(h, e);
      for (var i = 4; i + 1 < arguments.length; i += 2)
        try { e.setAttribute(arguments[i], arguments[i + 1]); } catch (x) { if (!error) error = x; }
      if (style !== null) e.style.cssText = style;
      adopt(p, h);
      if (error) throw error;
    },
    // textNode and adopt in one command.
    textIn: function (h, p, t) { bind(h, document.createTextNode(t)); adopt(p, h); },
    insert: function (p, c, before) { var a = target(p), b = node(c); if (a && b) a.insertBefore(b, node(before)); },
    // c goes right after the child after, or first for 0 (the end when after is not a child).
    place: function (p, c, after) {
      var a = target(p), b = node(c), r = node(after);
      if (a && b) a.insertBefore(b, after ? (r && r.parentNode === a ? r.nextSibling : null) : a.firstChild);
    },
    remove: function (h) { var e = node(h); if (e && e.parentNode) e.parentNode.removeChild(e); },
    text: function (h, t) { var e = node(h); if (e) e.textContent = t; },
    data: function (h, t) { var n = node(h); if (n && n.nodeType === 3) n.data = t; },
    html: function (h, t) { var e = node(h); if (e) e.innerHTML = t; },
    style: function (h, t) { var e = node(h); if (e) e.style.cssText = t; },
    setstyle: function (h, prop, value) { var e = node(h); if (e && e.style) e.style.setProperty(prop, value); },
    setprop: function (h, prop, value) { var e = node(h); if (e) e[prop] = value; },
    // A STYLE element's text makes a new sheet, which the handle names from then on; another
    // sheet (a linked one) gets the text's rules in place of its own.
    sheet: function (h, t) {
      var s = node(h), owner = s && s.ownerNode;
      if (!s) return;
      if (owner && owner.tagName === 'STYLE') {
        owner.textContent = t;
        if (owner.sheet) bind(h, owner.sheet);
        return;
      }
      var parsed = new CSSStyleSheet();
      parsed.replaceSync(t);
      while (s.cssRules.length) s.deleteRule(0);
      for (var i = 0; i < parsed.cssRules.length; ++i) s.insertRule(parsed.cssRules[i].cssText, i);
    },
    rule: function (h, t) { var r = node(h); if (r && r.style) r.style.cssText = t; },
    scroll: function (x, y) { release(); window.scrollTo(x, y); },
    // The inspector's frame f placed around the element h where the page lays it out now (see
    // frameOf; a page whose extent is not known yet stands in the view's client rectangle), and
    // with scroll the page scrolled to show the element. Placed in the page, the frame needs no
    // question to it: a read would wait for the engine's paint of the last change first.
    frame: function (f, h, cl, ct, cr, cb, loose, body, scroll) {
      var o = node(f), e = node(h), root = document.documentElement;
      if (!o || !o.style || !e || !e.getBoundingClientRect) return;
      release();
      var r = e.getBoundingClientRect(), c = [cl, ct, cr, cb], x = extent();
      if (x[2] <= x[0] || x[3] <= x[1]) x = c;
      var g = frameOf([Math.trunc(r.left), Math.trunc(r.top), Math.trunc(r.right), Math.trunc(r.bottom)],
                      [root ? Math.trunc(root.scrollLeft) : 0, root ? Math.trunc(root.scrollTop) : 0], x, c, loose, body);
      if (scroll) window.scrollTo(g[4], g[5]);
      o.style.setProperty('left', g[0] + 'px');
      o.style.setProperty('top', g[1] + 'px');
      o.style.setProperty('width', g[2] + 'px');
      o.style.setProperty('height', g[3] + 'px');
    },
    // The report "shown" once the document is not held and its next frame has been made.
    whenShown: function () {
      shownAsked = true;
      if (!held) reportShownAfterFrame();
    },
    // The document is held (see release) for at most ms.
    holdRender: function (ms) {
      if (held) return;
      held = new CSSStyleSheet();
      held.replaceSync('html { display: none !important; }');
      document.adoptedStyleSheets = document.adoptedStyleSheets.concat([held]);
      heldTimer = setTimeout(release, ms);
    },
    // document.open drops the listeners of the window and the document; they are taken off
    // first all the same, so that none is left twice whatever the engine does. The layer
    // listens to the new document again; the agent's own reports are bound again here.
    write: function (t) {
      // An ask of the document that goes goes with it.
      shownAsked = false;
      release();
      unlisten();
      document.open();
      watchDocument();
      // A wait begun for the old document's sheets is over: the wait times out.
      settleSerial = 0; settleRecords = null;
      document.write(t); document.close();
      byHandle.clear(); ids = new WeakMap();
      if (window.__qmAgent) window.__qmAgent.rebind();
    },
    // A DOM event of the document, caught before the page's own handlers, or (onWindow) one of
    // the window itself, whose target the report leaves out; the window does not catch the
    // events of the elements (the load of each image).
    listen: function (type, onWindow) {
      var key = (onWindow ? 'window:' : 'document:') + type;
      if (listening[key]) return;
      var at = onWindow ? window : document;
      var fn = function (ev) {
        if (send) send('domevent', JSON.stringify({ type: type, h: onWindow ? 0 : handle(ev.target) }));
      };
      listening[key] = { at: at, type: type, fn: fn, capture: !onWindow };
      at.addEventListener(type, fn, !onWindow);
      // The load that came before the layer listened is told at once.
      if (onWindow && type === 'load' && loaded) setTimeout(fn, 0);
    },
    // The owner of a new sheet goes before the owner of the sheet now at index, or at the end
    // of the head when there is none there.
    placeSheet: function (h, index) {
      var owner = node(h), sheets = document.styleSheets, at = null;
      if (!owner) return;
      if (index >= 0 && index < sheets.length) at = sheets[index].ownerNode;
      if (at && at.parentNode) at.parentNode.insertBefore(owner, at);
      else (document.head || document.documentElement || document).appendChild(owner);
    },
    // Reads.
    echo: function (v) { return v; },
    root: function (which) {
      return handle(which === 'body' ? document.body : which === 'head' ? document.head : document.documentElement);
    },
    // A property may be one of the layout's (offsetTop, scrollHeight).
    get: function (h, prop) { release(); var e = node(h); return e ? plain(e[prop]) : null; },
    rel: function (h, prop) { var e = node(h); return e ? handle(e[prop]) : 0; },
    textNode: function (h, t) { bind(h, document.createTextNode(t)); },
    getattr: function (h, name) { var e = node(h); return e && e.getAttribute ? e.getAttribute(name) : null; },
    attrs: function (h) {
      var e = node(h), out = [];
      if (e && e.attributes) for (var i = 0; i < e.attributes.length; ++i) out.push([e.attributes[i].name, e.attributes[i].value]);
      return out;
    },
    inline: function (h, prop) { var e = node(h); return e && e.style ? e.style.getPropertyValue(prop) : ''; },
    computed: function (h, prop, pseudo) {
      release();
      var e = node(h);
      return e && e.nodeType === 1 ? getComputedStyle(e, pseudo || null).getPropertyValue(prop) : '';
    },
    byTag: function (h, tag) { var e = target(h); return e ? handles(e.getElementsByTagName(tag)) : []; },
    // In the document h names, or the page's own document for 0.
    byId: function (id, h) { var d = target(h); return d && d.getElementById ? handle(d.getElementById(id)) : 0; },
    byName: function (h, name) { var d = target(h); return d && d.getElementsByName ? handles(d.getElementsByName(name)) : []; },
    // The document of the page's frame of that name; 0 when there is none or it is out of reach.
    frameDoc: function (name) {
      var frames = document.getElementsByName(name);
      for (var i = 0; i < frames.length; ++i) {
        try { if (frames[i].contentDocument) return handle(frames[i].contentDocument); } catch (e) {}
      }
      return 0;
    },
    // A listener on one node (an element, a frame's document) that reports the node itself as
    // the target. prevent cancels the event's default action (a link's navigation); unlessOwn
    // leaves a node alone whose markup gives it a handler of its own for the type. True when
    // the node has the listener (also from before).
    listenOn: function (h, type, prevent, unlessOwn) {
      var n = node(h);
      if (!n || !n.addEventListener) return false;
      if (unlessOwn && n.hasAttribute && n.hasAttribute('on' + type)) return false;
      var key = type + (prevent ? ':prevent' : '');
      var done = listenedNodes[key] || (listenedNodes[key] = new WeakSet());
      if (done.has(n)) return true;
      done.add(n);
      n.addEventListener(type, function (ev) {
        if (prevent) ev.preventDefault();
        if (send) send('domevent', JSON.stringify({ type: type, h: h }));
      });
      return true;
    },
    // Ctrl with the wheel over the document (h, or the page's own for 0) does not zoom the page.
    noWheelZoom: function (h) {
      var d = target(h);
      if (!d || wheelHeld.has(d)) return;
      wheelHeld.add(d);
      d.addEventListener('wheel', function (ev) { if (ev.ctrlKey) ev.preventDefault(); }, { passive: false });
    },
    children: function (h) { var e = target(h); return e && e.children ? handles(e.children) : []; },
    nodes: function (h) {
      var e = target(h), out = [];
      if (e) for (var k = e.firstChild; k; k = k.nextSibling) out.push([handle(k), k.nodeType]);
      return out;
    },
    parent: function (h) { var e = node(h); return e ? handle(e.parentNode) : 0; },
    // The written document's root, head and body, under the layer's handles.
    roots: function (a, b, c) {
      var found = [document.documentElement, document.head, document.body], to = [a, b, c];
      for (var i = 0; i < 3; ++i) if (found[i]) bind(to[i], found[i]);
    },
    // After a page build: the document-order index of each element named (a JSON list of
    // handles; -1 for one that is not in the document), the children refused since the last
    // answer, and the linked sheets still loading. One pass over the document, however many.
    // With recorded rule edits (JSON, as reapply takes them) they are put back: at once when no
    // linked sheet is loading (reapplied), otherwise once the last one is done, in the settle
    // report of the serial. The addresses of the linked sheets come too (links).
    built: function (named, records, serial) {
      var hs = JSON.parse(named), list = all(), at = new Map(), index = [];
      for (var i = 0; i < list.length; ++i) at.set(list[i], i);
      for (var k = 0; k < hs.length; ++k) { var e = node(hs[k]), n = e ? at.get(e) : undefined; index.push(n === undefined ? -1 : n); }
      var out = { index: index, refused: refused, pending: pendingLinks(), links: linkedSheets() };
      if (!out.pending) release();
      refused = [];
      if (records) {
        if (out.pending && serial) { settleSerial = serial; settleRecords = JSON.parse(records); }
        else out.reapplied = reapply(JSON.parse(records));
      }
      return out;
    },
    reapply: function (json) { return reapply(JSON.parse(json)); },
    sourceIndex: function (h) { var e = node(h); return e ? Array.prototype.indexOf.call(all(), e) : -1; },
    bySourceIndex: function (i) { return handle(all()[i]); },
    rect: function (h) {
      release();
      var e = node(h);
      if (!e || !e.getBoundingClientRect) return [0, 0, 0, 0];
      var r = e.getBoundingClientRect();
      return [r.left, r.top, r.right, r.bottom];
    },
    sheets: function () { return handles(document.styleSheets); },
    // The number of linked sheets still loading; when there are some, the report "sheets" with
    // the serial tells that the last is done.
    settle: function (serial) {
      var n = pendingLinks();
      settleSerial = n ? serial : 0;
      settleRecords = null;
      return n;
    },
    rules: function (h) { var s = node(h); return s && s.cssRules ? handles(s.cssRules) : []; },
    // A sheet's rules at once, as rules lists them: [handle, selector text, style text] each,
    // null for a rule without a selector or a style (an @media block).
    ruleSnapshot: function (h) {
      var s = node(h), out = [], list = null;
      try { list = s ? s.cssRules : null; } catch (e) {}
      for (var i = 0; list && i < list.length; ++i) {
        var r = list[i];
        out.push([handle(r), typeof r.selectorText === 'string' ? r.selectorText : null, r.style ? r.style.cssText : null]);
      }
      return out;
    },
    tree: function (h) { var e = h ? node(h) : document.documentElement; return e ? tree(e) : null; },
    // frameOf's answer for its arguments as a JSON list, as the frame command would place it.
    frameOf: function (json) { var a = JSON.parse(json); return frameOf(a[0], a[1], a[2], a[3], a[4], a[5]); },
    hold: function (ms) { var end = Date.now() + ms; while (Date.now() < end) {} }
  };
  window.__qmDom = {
    exec: function (batch, firstRead) {
      var last = null, error = '', done = 0, values = [];
      for (var i = 0; i < batch.length; ++i) {
        var cmd = batch[i], op = ops[cmd[0]];
        try {
          if (!op) throw new Error('unknown command ' + cmd[0]);
          last = op.apply(null, cmd.slice(1));
          if (last === undefined) last = null;
        } catch (e) {
          if (!error) error = cmd[0] + ': ' + e;
          last = null;
        }
        if (typeof firstRead === 'number' && i >= firstRead) values.push(last);
        ++done;
      }
      return JSON.stringify({ done: done, value: last, values: values, error: error });
    },
    extent: extent,
    connect: function (fn) {
      send = fn;
      // A wait for the sheets that began before the channel was there.
      if (settleSerial && !pendingLinks()) reportSettled();
    }
  };
})();
)JS";

// The channel's object in the agent's world.
class CAgentBridge : public QObject
{
    Q_OBJECT
public:
    explicit CAgentBridge(Web::Engine::IEvents* pEvents) : m_pEvents(pEvents) {}
    Q_INVOKABLE void report(const QString& sKind, const QString& sData)
    {
        m_pEvents->OnAgentReport(FromQString(sKind), FromQString(sData));
    }

private:
    Web::Engine::IEvents* m_pEvents;
};

// One profile for every view of the process, kept off the record: nothing of a page goes to
// disk. It outlives every page (a profile must) and is never deleted.
QWebEngineProfile* Profile()
{
    static QWebEngineProfile* s_pProfile = []
    {
        auto* pProfile = new QWebEngineProfile();
        pProfile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        pProfile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        // A page from a file loads its style sheets, scripts, pictures and fonts from the web,
        // as a desktop browser's file page does (a CDN's sheet, a site's own server). What a
        // file page may read of the disk stays the engine's default.
        pProfile->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        QString sSource;
        if (channelScript.open(QIODevice::ReadOnly))
            sSource = QString::fromUtf8(channelScript.readAll());
        sSource += QString::fromUtf8(kDomScript);
        sSource += QString::fromUtf8(kAgentScript);
        QWebEngineScript script;
        script.setName(QStringLiteral("qmAgent"));
        script.setSourceCode(sSource);
        script.setWorldId(kAgentWorld);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setRunsOnSubFrames(false);
        pProfile->scripts()->insert(script);
        return pProfile;
    }();
    return s_pProfile;
}

class CPage : public QWebEnginePage
{
public:
    CPage(Web::Engine::IEvents* pEvents, QObject* pParent) : QWebEnginePage(Profile(), pParent), m_pEvents(pEvents) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool bMainFrame) override
    {
        const bool bUser = type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted ||
                           type == NavigationTypeRedirect || type == NavigationTypeOther;
        return m_pEvents->OnNavigationRequest(FromQString(url.toString()), bMainFrame, bUser);
    }
    // The page's console stays out of the program's output.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    Web::Engine::IEvents* m_pEvents;
};

// Refuses every request of a page but those for local content.
class CLocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString sScheme = info.requestUrl().scheme();
        if (sScheme != QLatin1String("file") && sScheme != QLatin1String("data") &&
            sScheme != QLatin1String("qrc"))
            info.block(true);
    }
};

class CEngineView : public Web::Engine::IView
{
public:
    CEngineView(QWidget* pParent, Web::Engine::IEvents* pEvents)
        : m_pEvents(pEvents), m_bridge(pEvents)
    {
        m_pView = new QWebEngineView(pParent);
        m_pPage = new CPage(pEvents, m_pView);
        m_pView->setPage(m_pPage);
        m_channel.registerObject(QStringLiteral("qmAgent"), &m_bridge);
        m_pPage->setWebChannel(&m_channel, kAgentWorld);
        auto* pLayout = new QVBoxLayout(pParent);
        pLayout->setContentsMargins(0, 0, 0, 0);
        pLayout->addWidget(m_pView);
        pParent->setFocusProxy(m_pView);
        pParent->setProperty(Win::Detail::kKeysHandedBackProperty, true);
        m_pView->setContextMenuPolicy(Qt::CustomContextMenu);

        QObject::connect(m_pPage, &QWebEnginePage::loadStarted, m_pView, [this] { m_pEvents->OnLoadStarted(); });
        QObject::connect(m_pPage, &QWebEnginePage::loadProgress, m_pView,
                         [this](int n) { m_pEvents->OnLoadProgress(n); });
        QObject::connect(m_pPage, &QWebEnginePage::loadingChanged, m_pView,
                         [this](const QWebEngineLoadingInfo& info)
                         {
                             if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus ||
                                 info.status() == QWebEngineLoadingInfo::LoadStoppedStatus)
                                 return;
                             m_pEvents->OnHttpStatus(
                                 info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain ? info.errorCode()
                                 : info.url().scheme().startsWith(QStringLiteral("http")) &&
                                         info.status() == QWebEngineLoadingInfo::LoadSucceededStatus
                                     ? 200
                                     : 0);
                         });
        QObject::connect(m_pPage, &QWebEnginePage::loadFinished, m_pView,
                         [this](bool bOk)
                         {
                             m_pEvents->OnLoadFinished(bOk);
                             ReportHistory();
                         });
        QObject::connect(m_pPage, &QWebEnginePage::urlChanged, m_pView,
                         [this](const QUrl& url)
                         {
                             m_pEvents->OnUrlChanged(FromQString(url.toString()));
                             ReportHistory();
                         });
        QObject::connect(m_pPage, &QWebEnginePage::linkHovered, m_pView,
                         [this](const QString& s) { m_pEvents->OnLinkHovered(FromQString(s)); });
        QObject::connect(m_pView, &QWidget::customContextMenuRequested, m_pView,
                         [this](const QPoint& pt)
                         {
                             const QPoint ptScreen = m_pView->mapToGlobal(pt);
                             if (!m_pEvents->OnContextMenu(Win::POINT{ptScreen.x(), ptScreen.y()}))
                                 return;
                             QMenu* pMenu = m_pView->createStandardContextMenu();
                             pMenu->setAttribute(Qt::WA_DeleteOnClose);
                             pMenu->popup(ptScreen);
                         });
    }

    ~CEngineView() override
    {
        // The page goes before the channel and the bridge it reports through.
        QPointer<QWebEngineView> pView(m_pView);
        if (pView)
        {
            m_pPage->disconnect();
            delete pView.data();
        }
    }

    void Load(const std::wstring& sUrl, bool bBypassCache) override
    {
        const QUrl url = QUrl::fromUserInput(ToQString(sUrl), QString(), QUrl::AssumeLocalFile);
        if (bBypassCache && url == m_pPage->url() && !url.isEmpty())
            m_pPage->triggerAction(QWebEnginePage::ReloadAndBypassCache);
        else
            m_pPage->load(url);
    }
    void LoadHtml(const std::wstring& sHtml, const std::wstring& sBaseUrl) override
    {
        m_pPage->setHtml(ToQString(sHtml), QUrl(ToQString(sBaseUrl)));
    }
    void Back() override { m_pPage->history()->back(); }
    void Forward() override { m_pPage->history()->forward(); }
    void Reload(bool bBypassCache) override
    {
        m_pPage->triggerAction(bBypassCache ? QWebEnginePage::ReloadAndBypassCache : QWebEnginePage::Reload);
    }
    void Stop() override { m_pPage->triggerAction(QWebEnginePage::Stop); }
    std::wstring GetUrl() override { return FromQString(m_pPage->url().toString()); }
    bool CanGoBack() override { return m_pPage->history()->canGoBack(); }
    bool CanGoForward() override { return m_pPage->history()->canGoForward(); }
    void SetScriptsEnabled(bool bEnabled) override
    {
        m_pPage->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, bEnabled);
    }
    bool AreScriptsEnabled() override
    {
        return m_pPage->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled);
    }
    void SetLocalOnly(bool bLocalOnly) override
    {
        if (bLocalOnly && !m_pLocalOnly)
            m_pLocalOnly = new CLocalOnlyInterceptor(m_pPage);
        m_pPage->setUrlRequestInterceptor(bLocalOnly ? m_pLocalOnly : nullptr);
        m_pPage->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, !bLocalOnly);
    }
    void RunScript(const std::wstring& sScript, bool bAgentWorld, std::function<void(const std::wstring&)> fnResult) override
    {
        const quint32 nWorld = bAgentWorld ? kAgentWorld : quint32(QWebEngineScript::MainWorld);
        if (!fnResult)
        {
            m_pPage->runJavaScript(ToQString(sScript), nWorld);
            return;
        }
        m_pPage->runJavaScript(ToQString(sScript), nWorld,
                               [fnResult = std::move(fnResult)](const QVariant& result)
                               {
                                   if (result.typeId() == QMetaType::QString)
                                       fnResult(FromQString(result.toString()));
                                   else if (!result.isValid())
                                       fnResult(L"undefined");
                                   else
                                   {
                                       const QJsonValue value = QJsonValue::fromVariant(result);
                                       QString sText;
                                       if (value.isObject())
                                           sText = QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
                                       else if (value.isArray())
                                           sText = QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
                                       else
                                           sText = result.toString();
                                       fnResult(FromQString(sText));
                                   }
                               });
    }
    bool HasPageFocus() override
    {
        QWidget* pFocus = GetFocusWidget();
        return pFocus && pFocus->hasFocus();
    }
    void FocusPage() override
    {
        if (QWidget* pFocus = GetFocusWidget())
            pFocus->setFocus(Qt::OtherFocusReason);
        else
            m_pView->setFocus(Qt::OtherFocusReason);
    }
    QWidget* GetFocusWidget() override { return m_pView->focusProxy() ? m_pView->focusProxy() : m_pView; }

private:
    void ReportHistory()
    {
        m_pEvents->OnHistoryChanged(m_pPage->history()->canGoBack(), m_pPage->history()->canGoForward());
    }

    Web::Engine::IEvents* m_pEvents;
    CAgentBridge m_bridge;
    QWebChannel m_channel;
    QWebEngineView* m_pView = nullptr;
    CPage* m_pPage = nullptr;
    CLocalOnlyInterceptor* m_pLocalOnly = nullptr;
};

} // namespace

extern "C" __attribute__((visibility("default"))) Web::Engine::IView* QmplCreateWebView(QWidget* pParent,
                                                                                      Web::Engine::IEvents* pEvents)
{
    return new CEngineView(pParent, pEvents);
}

#include "WebEngine.moc"
