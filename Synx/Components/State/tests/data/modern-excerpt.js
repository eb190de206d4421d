// Template literals, regular expressions and divisions side by side.
const escapeRe = /[.*+?^${}()|[\]\\\/]/g;
const slug = (s) => s.trim().toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '');

function describe(user, count) {
	const ratio = count / user.total / 2;
	const label = `${user.name} has ${count} item${count === 1 ? '' : 's'} (${Math.round(ratio * 100)}%)`;
	if (/^admin$/i.test(user.role)) {
		return `<a href="/users/${encodeURIComponent(user.id)}">${label}</a>`;
	}
	return typeof label === 'string' ? label.split(/\s+/).join(' ') : '';
}

const nested = `outer ${ items.map((item) => `<li class="${item.done ? 'done' : ''}">${item.text}</li>`).join('') } end`;
let total = 0, i = 0;
while (i < 10) { total += i++ / 2; }
const path = url.replace(/\/\/+/g, '/'); // collapse slashes
const halves = [4, 8].map((n) => n / 2)[0] / 2;
export default { escapeRe, slug, describe, nested, total, path, halves };
