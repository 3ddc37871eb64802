import { describe, expect, it } from 'vitest';
import { boundNesting } from './nesting';

describe('nesting bound before parsing', () => {
  it.each([
    { name: 'quotes past the limit become text', text: '>'.repeat(6) + ' deep', bounded: '>>>\\>>> deep' },
    { name: 'quotes with spaces between', text: '> > > > x', bounded: '> > > \\> x' },
    { name: 'bullets past the limit', text: '- - - - x', bounded: '- - - \\- x' },
    { name: 'ordered markers escape at their dot', text: '1. 2) 3. 44. x', bounded: '1. 2) 3. 44\\. x' },
    { name: 'quotes and lists mixed', text: '> - > - x', bounded: '> - > \\- x' },
    { name: 'nesting within the limit is kept', text: '> > > x', bounded: '> > > x' },
    { name: 'a rule made of dashes is kept', text: '- - - - - -', bounded: '- - - - - -' },
    { name: 'a dash that starts a word is no marker', text: '- - - -x - -', bounded: '- - - -x - -' },
    { name: 'every line on its own', text: '> > > > a\n\n- - - - b', bounded: '> > > \\> a\n\n- - - \\- b' },
    { name: 'markers inside the text are not counted', text: 'a > > > > >', bounded: 'a > > > > >' },
  ])('$name', ({ text, bounded }) => {
    expect(boundNesting(text, 3)).toBe(bounded);
  });

  it('cuts the hostile piles down in one pass', () => {
    expect(boundNesting('>'.repeat(5000) + ' deep')).toBe('>'.repeat(16) + '\\' + '>'.repeat(4984) + ' deep');
    expect(boundNesting('- '.repeat(3000) + 'x')).toBe('- '.repeat(16) + '\\' + '- '.repeat(2984) + 'x');
  });
});
